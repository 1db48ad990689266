#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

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

// Moves a file to destination: renamed where both lie on one file system, otherwise
// copied (keeping its last-write time) and the original deleted. 0, or the errno of the
// failure; the file then stays where it was.
int moveFile(const QByteArray &source, const QByteArray &destination);

// The system error code of an errno value and the system's text for it:
// "2 No such file or directory", "32 Resource temporarily unavailable".
QString DllErrorText(int error);

// Sets the last-write time of an existing file to the local time given (whole seconds);
// false when the file cannot be opened for writing or the time cannot be set.
bool SetFileWriteTime(const QString &path, const QDateTime &time);
