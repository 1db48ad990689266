#include "ServerTestLog.h"

#include "TestEnvironment.h"

namespace {
constexpr int TimeStampLength = 18; // "mm/dd/yy hh:mm:ss "
} // namespace

QStringList serverLogLines(const TestEnvironment &env)
{
    QStringList lines = env.readLines(QStringLiteral("BBLog.txt"));
    for (QString &line : lines)
        line = line.mid(TimeStampLength);
    return lines;
}

ServerTestLog::ServerTestLog(TestEnvironment &env)
    : m_env(env)
    , m_log(ActivityLog::Settings{env.path(QStringLiteral("BBLog.txt")), env.path(QStringLiteral("BBLog.old")),
                                  [] { return 1000000; }, [] { return false; }, &env.errors, nullptr})
{
    ActivityLog::install(&m_log);
}

ServerTestLog::~ServerTestLog()
{
    ActivityLog::install(nullptr);
}
