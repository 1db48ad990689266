#pragma once

#include "common/ActivityLog.h"
#include "engine/schedule/Schedule.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

namespace quellmark::kestrova {

// A schedule in its own program directory, with the station's queue directory QmData/KvPri6,
// an activity log in the fixture and the manual clock at a chosen time.
struct ScheduleFixture
{
    ScheduleFixture()
        : schedule(env.programDir())
        , log({env.path("KvLog.txt"), env.path("KvLog.old"), [] { return 1000000; }, [] { return false; },
               &env.errors, nullptr})
    {
        QDir().mkpath(env.path("QmData/KvPri6"));
        ActivityLog::install(&log);
    }
    ~ScheduleFixture() { ActivityLog::install(nullptr); }

    // Source and message of every log line.
    QList<std::pair<QString, QString>> logLines() const
    {
        QList<std::pair<QString, QString>> lines;
        for (const QString &line : env.readLines("KvLog.txt"))
            lines.append({line.mid(18, 12).trimmed(), line.mid(31)});
        return lines;
    }

    // The line of a copy made from a file of the program directory, named in lower case as typed.
    std::pair<QString, QString> sentLine(const QString &file) const
    {
        return {QStringLiteral("Schedule"), QStringLiteral("Sent ") + env.path(file).toLower()};
    }

    // Runs the schedule at a time of 2 March 2026, or of a later day.
    void runAt(const QTime &time, int day = 2)
    {
        env.clock.setNow(QDateTime(QDate(2026, 3, day), time));
        schedule.ProcessSchedule();
    }

    TestEnvironment env;
    Schedule schedule;
    ActivityLog log;
};

} // namespace quellmark::kestrova
