#pragma once

#include <QDateTime>

// Every reading of the local time and every sleep goes through the current clock, so
// tests can stand a manual clock in for the system's.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual void sleep(int milliseconds) = 0;

    static Clock &current();
    // Installs a clock for the whole program; nullptr restores the system clock.
    static void install(Clock *clock);
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    void sleep(int milliseconds) override;
};

// Lets pending window and socket events run, then sleeps: the programs' way of waiting
// without freezing the window.
void yieldThenSleep(int milliseconds);
