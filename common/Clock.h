#pragma once

#include <QDateTime>

#include <functional>

class QObject;

namespace quellmark {

// Every reading of the local time and every timed wait goes through the current clock,
// so tests can stand a manual clock in for the system's.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs callback once on the window thread, milliseconds from now, unless context is
    // gone by then. Waits this way leave the event loop running in the meantime.
    virtual void callAfter(int milliseconds, const QObject *context, std::function<void()> callback) = 0;

    static Clock &current();
    // Installs a clock for the whole program; nullptr restores the system clock.
    static void install(Clock *clock);
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    void callAfter(int milliseconds, const QObject *context, std::function<void()> callback) override;
};

} // namespace quellmark
