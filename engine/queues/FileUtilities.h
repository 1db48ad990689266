#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Copies source over destination, keeping the source's last-write time. A source that
// another process holds is waited for: 20 attempts, 100 ms apart. Throws RunTimeError
// (source "CopyFile", number 0x800403E8 + errno) when the copy cannot be made.
void CopyFile(const QString &source, const QString &destination);
// The same for paths given in the file system's own bytes, for names that are not valid text.
void CopyFile(const QByteArray &source, const QByteArray &destination);

// The number and the system's text of an errno value: "2 No such file or directory".
QString DllErrorText(int code);

// Sets the last-write time of an existing file to the local time given (whole seconds);
// false when the file cannot be opened for writing or the time cannot be set.
bool SetFileWriteTime(const QString &path, const QDateTime &time);
