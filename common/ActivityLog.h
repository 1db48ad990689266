#pragma once

#include <QByteArrayList>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace quellmark {

class ErrorDisplay;

// The program's activity log: one line per event, appended to a file that is opened and
// closed for every line so that viewers can read it at any time. While another program
// holds the file, lines wait in order and are written when it lets go; the window
// thread never sleeps for it.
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
    // Lines still waiting get one last attempt each: the event loop may have ended.
    ~ActivityLog();

    void write(const QString &source, const QString &message);

    // The line layout, without its line end.
    static QString formatLine(const QDateTime &time, const QString &source, const QString &message);

    // The log that WriteLog writes to; nullptr to stop logging.
    static void install(ActivityLog *log);
    static ActivityLog *installed();

private:
    enum class Step { Append, Rotate };

    void writePending();
    // 0 when done, else the errno of the failure.
    int runStep(Step step, const QByteArray &line);
    bool rotationDue() const;
    void reportFailure(int error);

    Settings m_settings;
    QByteArrayList m_pending;
    Step m_step = Step::Append;
    int m_attempts = 0;
    bool m_retryScheduled = false;
    // Retries scheduled on the clock end with the log.
    QObject m_retryContext;
};

// Appends one line to the installed activity log; never fails to its caller.
void WriteLog(const QString &source, const QString &message);

} // namespace quellmark
