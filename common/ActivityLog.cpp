#include "ActivityLog.h"

#include "Clock.h"
#include "ErrorDisplay.h"
#include "SystemErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

ActivityLog *installedLog = nullptr;

constexpr int SourceColumnWidth = 12;
constexpr int MaxAttempts = 200;
constexpr int RetryPauseMs = 10;

// Each step returns 0 on success or the errno of its failure.
int appendLine(const QString &path, const QByteArray &line)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!file)
        return errno;
    const bool written = std::fwrite(line.constData(), 1, line.size(), file) == size_t(line.size());
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return written ? errno : writeErrno;
    return 0;
}

int replaceRotated(const QString &logPath, const QString &rotatedPath)
{
    QFile::remove(rotatedPath);
    if (std::rename(QFile::encodeName(logPath).constData(), QFile::encodeName(rotatedPath).constData()) != 0)
        return errno;
    return 0;
}

} // namespace

ActivityLog::ActivityLog(Settings settings)
    : m_settings(std::move(settings))
{
}

QString ActivityLog::formatLine(const QDateTime &time, const QString &source, const QString &message)
{
    return time.toString(QStringLiteral("MM/dd/yy HH:mm:ss")) + u' '
        + source.leftJustified(SourceColumnWidth, u' ') + u' ' + message;
}

void ActivityLog::write(const QString &source, const QString &message)
{
    const QByteArray line = (formatLine(Clock::current().now(), source, message) + QStringLiteral("\r\n")).toUtf8();
    int failed = 0;
    if (!retryWhileHeld([&] { return appendLine(m_settings.logPath, line); }, &failed)) {
        reportFailure(failed);
        return;
    }
    const bool daily = m_settings.dailyLog && m_settings.dailyLog();
    if (daily)
        return;
    const qint64 limit = m_settings.sizeLimit ? m_settings.sizeLimit() : 0;
    if (QFileInfo(m_settings.logPath).size() <= limit)
        return;
    if (!retryWhileHeld([&] { return replaceRotated(m_settings.logPath, m_settings.rotatedPath); }, &failed))
        reportFailure(failed);
}

// A reader holding the file briefly delays the line by up to about two seconds.
bool ActivityLog::retryWhileHeld(const std::function<int()> &step, int *failedErrno)
{
    for (int attempt = 1;; ++attempt) {
        const int error = step();
        if (error == 0)
            return true;
        *failedErrno = error;
        if (!SystemErrors::isHeldFile(SystemErrors::numberForErrno(error)) || attempt >= MaxAttempts)
            return false;
        Clock::current().sleep(RetryPauseMs);
    }
}

void ActivityLog::reportFailure(int error)
{
    if (!m_settings.errorDisplay)
        return;
    m_settings.errorDisplay->showError(QStringLiteral("Log File Error: %1 %2\r\n")
                                           .arg(SystemErrors::numberForErrno(error))
                                           .arg(SystemErrors::textForErrno(error)),
                                       m_settings.errorOwner);
}

void ActivityLog::install(ActivityLog *log)
{
    installedLog = log;
}

ActivityLog *ActivityLog::installed()
{
    return installedLog;
}

void WriteLog(const QString &source, const QString &message)
{
    if (installedLog)
        installedLog->write(source, message);
}
