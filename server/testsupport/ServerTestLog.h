#pragma once

#include "common/ActivityLog.h"

#include <QStringList>

namespace quellmark { class TestEnvironment; }

namespace quellmark::pellador {

// The lines of BBLog.txt in the test's program directory, without their time stamps.
QStringList serverLogLines(const TestEnvironment &env);
// One such line: the source in its column, then the message.
QString serverLogLine(const QString &source, const QString &message);

// BBLog.txt, installed as the activity log for as long as this lives; for tests that
// run parts of the server without the whole server.
class ServerTestLog
{
public:
    explicit ServerTestLog(TestEnvironment &env);
    ~ServerTestLog();

    QStringList lines() const { return serverLogLines(m_env); }

private:
    TestEnvironment &m_env;
    ActivityLog m_log;
};

} // namespace quellmark::pellador
