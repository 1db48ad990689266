#include "ManualClock.h"

ManualClock::ManualClock(const QDateTime &start)
    : m_now(start)
{
}

void ManualClock::sleep(int milliseconds)
{
    m_now = m_now.addMSecs(milliseconds);
    m_slept += milliseconds;
    ++m_sleeps;
    if (onSleep)
        onSleep();
}
