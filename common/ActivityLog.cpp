#include "common/ActivityLog.h"

#include "common/Clock.h"
#include "common/ErrorDisplay.h"
#include "common/SystemErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quellmark {

namespace {

ActivityLog *installedLog = nullptr;

constexpr int SourceColumnWidth = 12;
constexpr int MaxAttempts = 200;
constexpr int RetryPauseMs = 10;

// Each step returns 0 on success or the errno of its failure.
// A line is written whole or not at all: what a full disk let through of it is cut off
// again, so that the next line never continues a broken one.
int appendLine(const QString &path, const QByteArray &line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    for (qsizetype done = 0; !error && done < line.size();) {
        const ssize_t written = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (written >= 0)
            done += written;
        else if (errno != EINTR)
            error = errno;
    }
    // Should even that fail, the line is reported lost all the same.
    [[maybe_unused]] const int cut = error ? ::ftruncate(fd, status.st_size) : 0;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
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

ActivityLog::~ActivityLog()
{
    for (const QByteArray &line : std::as_const(m_pending)) {
        if (m_step == Step::Rotate || runStep(Step::Append, line) == 0)
            runStep(Step::Rotate, line);
        m_step = Step::Append;
    }
}

void ActivityLog::write(const QString &source, const QString &message)
{
    m_pending.append((formatLine(Clock::current().now(), source, message) + QStringLiteral("\r\n")).toUtf8());
    if (!m_retryScheduled)
        writePending();
}

// A reader holding the file briefly delays the lines by up to about two seconds per
// step; a step that still fails is reported and its line is given up.
void ActivityLog::writePending()
{
    m_retryScheduled = false;
    while (!m_pending.isEmpty()) {
        const int error = runStep(m_step, m_pending.first());
        if (error != 0 && SystemErrors::isHeldFile(SystemErrors::numberForErrno(error)) && ++m_attempts < MaxAttempts) {
            m_retryScheduled = true;
            Clock::current().callAfter(RetryPauseMs, &m_retryContext, [this] { writePending(); });
            return;
        }
        m_attempts = 0;
        if (error != 0)
            reportFailure(error);
        if (error == 0 && m_step == Step::Append && rotationDue()) {
            m_step = Step::Rotate;
            continue;
        }
        m_step = Step::Append;
        m_pending.removeFirst();
    }
}

int ActivityLog::runStep(Step step, const QByteArray &line)
{
    if (step == Step::Append)
        return appendLine(m_settings.logPath, line);
    return rotationDue() ? replaceRotated(m_settings.logPath, m_settings.rotatedPath) : 0;
}

bool ActivityLog::rotationDue() const
{
    if (m_settings.dailyLog && m_settings.dailyLog())
        return false;
    const qint64 limit = m_settings.sizeLimit ? m_settings.sizeLimit() : 0;
    return QFileInfo(m_settings.logPath).size() > limit;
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

} // namespace quellmark
