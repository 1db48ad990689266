#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

// The wait of a copy whose source another process holds, carried from one call to the
// next so that the window thread never sleeps: the source is tried again at a later
// call, no sooner than 100 ms after its failed attempt. Each caller keeps one per
// stream of copies it makes.
class CopyRetries
{
public:
    // True while a copy from source waits for its next attempt.
    bool isWaitingFor(const QByteArray &source) const { return m_attempts > 0 && m_source == source; }

private:
    friend bool CopyFile(const QByteArray &, const QByteArray &, CopyRetries &);

    QByteArray m_source;
    int m_attempts = 0;
    int m_lastError = 0;
    QDateTime m_nextAttempt;
};

// Copies source over destination, keeping the source's last-write time. False when the
// source is held by another process: the copy waits in retries and the caller calls
// again later. Throws RunTimeError (source "CopyFile", number 0x800403E8 + the system
// error code, description "Copy File Failed: dll error - " + DllErrorText) when
// the copy cannot be made: at once for most errors, for a held source 100 ms after the
// 20th attempt.
bool CopyFile(const QString &source, const QString &destination, CopyRetries &retries);
// The same for paths given in the file system's own bytes, for names that are not valid text.
bool CopyFile(const QByteArray &source, const QByteArray &destination, CopyRetries &retries);

// True for a copy that failed for want of room at its destination: a full disk, or a file
// larger than the system lets this process write.
bool failedForSpace(const RunTimeError &error);

// Moves a file to destination: renamed where both lie on one file system, otherwise
// copied (keeping its last-write time) and the original deleted. 0, or the errno of the
// failure; the file then stays where it was.
int moveFile(const QByteArray &source, const QByteArray &destination);

// Puts a file written under a temporary name in place so that it survives a power cut:
// its data is flushed to the disk, it is renamed to destination and the directory entry
// is flushed too. 0, or the errno of the failure; the temporary file is then removed and
// destination is left as it was.
int commitFile(const QByteArray &temporary, const QByteArray &destination);

// Writes contents to path in one step, through a temporary file and commitFile. 0, or the
// errno of the failure; the file at path is then left as it was.
int replaceFile(const QByteArray &path, const QByteArray &contents);

// The directory part of a path, with its trailing "/"; "./" for a bare name.
QByteArray directoryOf(const QByteArray &path);

// The system error code of an errno value and the system's text for it:
// "2 No such file or directory", "32 Resource temporarily unavailable".
QString DllErrorText(int error);

// Sets the last-write time of an existing file to the local time given (whole seconds);
// false when the file cannot be opened for writing or the time cannot be set.
bool SetFileWriteTime(const QString &path, const QDateTime &time);

} // namespace quellmark::kestrova
