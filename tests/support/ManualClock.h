#pragma once

#include "Clock.h"

#include <functional>

// A clock that only moves when told to, or when the code under test sleeps.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));

    QDateTime now() const override { return m_now; }
    void sleep(int milliseconds) override;

    void setNow(const QDateTime &time) { m_now = time; }
    void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }
    qint64 sleptMilliseconds() const { return m_slept; }
    int sleepCount() const { return m_sleeps; }

    // Runs after every sleep, for a test that changes the world while the code waits.
    std::function<void()> onSleep;

private:
    QDateTime m_now;
    qint64 m_slept = 0;
    int m_sleeps = 0;
};
