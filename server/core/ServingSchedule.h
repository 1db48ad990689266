#pragma once

#include <QtGlobal>

namespace quellmark::pellador {

// When timMain's ticks fall due. While packets wait, a tick is due every busy interval
// counted from the first busy tick, however long each tick took and however late the
// timer fired, so the serving rate holds at one packet per busy interval. A tick that
// comes late may serve, besides its own packet, those of the ticks it missed, a few at
// most; a longer stall, or a queue too short to make good, is let go.
class ServingSchedule
{
public:
    static constexpr int MaxMissedTicks = 4;

    explicit ServingSchedule(int busyInterval);

    // At the start of a tick, at now (monotonic milliseconds): the packets it may serve.
    int packetsDue(qint64 now);
    // At the end of that tick, which served that many packets, with the interval chosen
    // for the next one: milliseconds until it is due.
    int nextDelay(qint64 now, int interval, int served);

private:
    int m_busyInterval;
    bool m_busy = false;    // the tick under way was due a busy interval after the last
    qint64 m_due = 0;       // when the tick under way was due
    qint64 m_started = 0;   // when it started
    int m_packets = 1;      // what it may serve
};

} // namespace quellmark::pellador
