#include "Clock.h"

#include <QCoreApplication>
#include <QThread>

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

void SystemClock::sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void yieldThenSleep(int milliseconds)
{
    QCoreApplication::processEvents();
    Clock::current().sleep(milliseconds);
}
