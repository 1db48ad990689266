/*
 * Chooses between an installed clock and the system clock. The system clock reads the current
 * local time and makes delayed calls through Qt single-shot timers, with negative delays raised to
 * 0.
 */
#include "common/Clock.h"

#include <QTimer>

namespace quellmark {

namespace {
SystemClock systemClock;
Clock *installedClock = nullptr;
} // namespace

Clock &Clock::current()
{
    return installedClock ? *installedClock : systemClock;
}

void Clock::install(Clock *clock)
{
    installedClock = clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::callAfter(int milliseconds, const QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(std::max(0, milliseconds), context, std::move(callback));
}

} // namespace quellmark
