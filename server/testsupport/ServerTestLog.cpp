#include "server/testsupport/ServerTestLog.h"

#include "tests/support/TestEnvironment.h"

namespace quellmark::pellador {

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

// The log's own layout; a time that is not set leaves only the blank after the stamp.
QString serverLogLine(const QString &source, const QString &message)
{
    return ActivityLog::formatLine({}, source, message).mid(1);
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

} // namespace quellmark::pellador
