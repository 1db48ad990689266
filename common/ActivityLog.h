#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class ErrorDisplay;
class QObject;

// The program's activity log: one line per event, appended to a file that is opened and
// closed for every line so that viewers can read it at any time.
class ActivityLog
{
public:
    struct Settings
    {
        QString logPath;                      // KvLog.txt or BBLog.txt
        QString rotatedPath;                  // KvLog.old or BBLog.old
        std::function<qint64()> sizeLimit;    // read at every line
        std::function<bool()> dailyLog;       // read at every line: no rotation when on
        ErrorDisplay *errorDisplay = nullptr; // shows the log's own failures
        QObject *errorOwner = nullptr;
    };

    explicit ActivityLog(Settings settings);

    void write(const QString &source, const QString &message);

    // The line layout, without its line end.
    static QString formatLine(const QDateTime &time, const QString &source, const QString &message);

    // The log that WriteLog writes to; nullptr to stop logging.
    static void install(ActivityLog *log);
    static ActivityLog *installed();

private:
    bool retryWhileHeld(const std::function<int()> &step, int *failedErrno);
    void reportFailure(int error);

    Settings m_settings;
};

// Appends one line to the installed activity log; never fails to its caller.
void WriteLog(const QString &source, const QString &message);
