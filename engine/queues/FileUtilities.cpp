/*
 * File copy, move and commit through POSIX calls. copyOnce writes into a temporary file that
 * NativeFiles::createTemporary makes in the destination's directory. closeAndCommit then either
 * removes that file on error or passes it to commitFile, which flushes it, renames it into place
 * and flushes the directory. CopyFile wraps copyOnce with a CopyRetries that persists between
 * calls: sharing violations become later retries, and every other error becomes a RunTimeError.
 * moveFile falls back to copyOnce only when a rename would cross file systems.
 */
#include "engine/queues/FileUtilities.h"

#include "common/Clock.h"
#include "engine/queues/NativeFiles.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::kestrova {

namespace {

constexpr int CopyAttempts = 20;
constexpr int CopyRetryPauseMs = 100;
// This value plus SystemErrors::systemCodeForErrno(errno) forms every number CopyFile throws;
// failedForSpace tests against the same sum.
constexpr qint32 ObjectErrorBase = -2147220504; // 0x800403E8

// 0 on success or the errno of the failure.
int copyContents(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is repeated rather than reported.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A zero-byte read is end of file. Each chunk read is handed whole to writeAll.
        if (got == 0)
            return 0;
        if (const int error = NativeFiles::writeAll(out, buffer, got))
            return error;
    }
}

// Closes a temporary file written so far with error (0 when all went well) and commits it
// to destination; 0, or the errno of the failure.
int closeAndCommit(int fd, int error, const QByteArray &temporary, const QByteArray &destination)
{
    // A close error is kept only when nothing failed earlier, so the first error is the one
    // returned.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return error;
    }
    return commitFile(temporary, destination);
}

// The destination is written under a temporary name and renamed into place: readers
// never see half a file, and a link in the destination's place is replaced, never
// written through.
int copyOnce(const QByteArray &source, const QByteArray &destination)
{
    // O_NONBLOCK keeps the open from waiting on a pipe; fstat then turns away anything that is not
    // a regular file.
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat status = {};
    const int statError = ::fstat(in, &status) == 0 ? 0 : errno;
    if (statError || !S_ISREG(status.st_mode)) {
        ::close(in);
        // A directory gives EISDIR; a pipe, device or socket gives EINVAL.
        return statError ? statError : (S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    QByteArray temporary;
    const int out = NativeFiles::createTemporary(directoryOf(destination), &temporary);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = copyContents(in, out);
    // The source's access and modification times are set on the copy before the commit, so the
    // destination appears already carrying them.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (!error && ::futimens(out, times) != 0)
        error = errno;
    ::close(in);
    // The source is closed here; the temporary descriptor is closed by closeAndCommit.
    return closeAndCommit(out, error, temporary, destination);
}

// 0, or the errno of the failure.
int syncPath(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/q/a.zip" gives "/q/"; "a.zip" gives "./".
    return slash < 0 ? QByteArrayLiteral("./") : path.left(slash + 1);
}

int commitFile(const QByteArray &temporary, const QByteArray &destination)
{
    // The data is flushed before the rename, so the destination name never points at data still
    // only in memory.
    int error = syncPath(temporary, O_RDONLY);
    if (!error && ::rename(temporary.constData(), destination.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return error;
    }
    // A file system that cannot flush a directory has nothing more to flush.
    syncPath(directoryOf(destination), O_RDONLY | O_DIRECTORY);
    // The directory flush's result is ignored; once the rename has succeeded, the call reports
    // success.
    return 0;
}

int replaceFile(const QByteArray &path, const QByteArray &contents)
{
    QByteArray temporary;
    const int fd = NativeFiles::createTemporary(directoryOf(path), &temporary);
    if (fd < 0)
        return errno;
    return closeAndCommit(fd, NativeFiles::writeAll(fd, contents.constData(), contents.size()), temporary, path);
}

bool CopyFile(const QByteArray &source, const QByteArray &destination, CopyRetries &retries)
{
    // Retry state for a different source is dropped, so a new copy starts with a fresh count.
    if (!retries.isWaitingFor(source))
        retries = CopyRetries();
    const QDateTime now = Clock::current().now();
    // During the pause after a held attempt, the call returns false without touching any file.
    if (retries.m_attempts > 0 && now < retries.m_nextAttempt)
        return false;
    // Starting from the last recorded error lets the call, once 20 attempts are spent, throw that
    // sharing violation without making a 21st attempt.
    int error = retries.m_lastError;
    if (retries.m_attempts < CopyAttempts) {
        error = copyOnce(source, destination);
        if (!error) {
            retries = CopyRetries();
            return true;
        }
        // Only a sharing violation waits; every other error falls through to the throw at once.
        if (SystemErrors::isSharingViolation(error)) {
            retries.m_source = source;
            retries.m_lastError = error;
            retries.m_nextAttempt = now.addMSecs(CopyRetryPauseMs);
            ++retries.m_attempts;
            return false;
        }
    }
    // The state is cleared before the throw, so the next call for this source begins a fresh
    // series.
    retries = CopyRetries();
    throw RunTimeError(ObjectErrorBase + SystemErrors::systemCodeForErrno(error),
                       QStringLiteral("Copy File Failed: dll error - ") + DllErrorText(error),
                       QStringLiteral("CopyFile"));
}

bool CopyFile(const QString &source, const QString &destination, CopyRetries &retries)
{
    return CopyFile(QFile::encodeName(source), QFile::encodeName(destination), retries);
}

bool failedForSpace(const RunTimeError &error)
{
    return error.number == ObjectErrorBase + SystemErrors::systemCodeForErrno(ENOSPC)
        || error.number == ObjectErrorBase + SystemErrors::systemCodeForErrno(EFBIG);
}

int moveFile(const QByteArray &source, const QByteArray &destination)
{
    if (::rename(source.constData(), destination.constData()) == 0)
        return 0;
    // Only a cross-device rename falls back to copying; any other rename error is returned as it
    // is.
    if (errno != EXDEV)
        return errno;
    if (const int error = copyOnce(source, destination))
        return error;
    if (::unlink(source.constData()) == 0)
        return 0;
    // errno is saved before the second unlink can overwrite it. The copy is then removed, so the
    // file is left only at the source.
    const int error = errno;
    ::unlink(destination.constData());
    return error;
}

QString DllErrorText(int error)
{
    return QString::number(SystemErrors::systemCodeForErrno(error)) + u' ' + SystemErrors::textForErrno(error);
}

bool SetFileWriteTime(const QString &path, const QDateTime &time)
{
    // O_WRONLY needs write permission, so a read-only file gives false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // UTIME_OMIT leaves the access time alone; the modification time is set to whole seconds, with
    // the nanoseconds zeroed.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(time.toSecsSinceEpoch()), 0}};
    const bool set = ::futimens(fd, times) == 0;
    ::close(fd);
    return set;
}

} // namespace quellmark::kestrova
