#include "server/core/ServingSchedule.h"

namespace quellmark::pellador {

ServingSchedule::ServingSchedule(int busyInterval)
    : m_busyInterval(busyInterval)
{
}

int ServingSchedule::packetsDue(qint64 now)
{
    m_started = now;
    m_packets = 1;
    if (m_busy && now > m_due)
        m_packets += int(qMin<qint64>((now - m_due) / m_busyInterval, MaxMissedTicks));
    return m_packets;
}

int ServingSchedule::nextDelay(qint64 now, int interval, int served)
{
    const bool busy = interval == m_busyInterval;
    if (busy && m_busy) {
        m_due += qint64(qMax(1, served)) * m_busyInterval;
        // A tick that had fewer packets than it was owed owes nothing more: the next one
        // keeps the interval.
        if (served < m_packets)
            m_due = qMax(m_due, m_started + m_busyInterval);
    } else {
        m_due = m_started + interval;
    }
    m_busy = busy;
    // More than a late tick may make good is let go: the schedule starts again from now.
    if (now - m_due > qint64(MaxMissedTicks) * m_busyInterval)
        m_due = now;
    return int(qMax<qint64>(0, m_due - now));
}

} // namespace quellmark::pellador
