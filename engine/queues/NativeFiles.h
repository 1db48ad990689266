#pragma once

#include <QByteArray>

#include <optional>

// File system access by names in the file system's own bytes: a name that is not valid
// text is still listed, tested and deleted as it is.
namespace NativeFiles {

// The first ordinary file the directory listing yields (not a folder, link or device,
// and not hidden); none when there is none or the directory cannot be read.
std::optional<QByteArray> firstOrdinaryFile(const QByteArray &directory);

// Throws RunTimeError with the program's error number and the system's text for errno.
[[noreturn]] void throwErrno(int error);

// Deletes a file; throws RunTimeError with the error number of the failure.
void removeFile(const QByteArray &path);

// The size of a file; 0 when it cannot be read.
qint64 fileSize(const QByteArray &path);

// Creates and opens for writing a new hidden file in directory (ending in "/"), so that
// directory scans never take a file that is still being written. Returns the descriptor,
// or -1 with errno set.
int createTemporary(const QByteArray &directory, QByteArray *path);

// Writes all of data; 0, or the errno of the failure.
int writeAll(int fd, const char *data, qint64 size);

// Throws RunTimeError (permission denied while a writer or reader still has the file
// open) unless no other process holds the file.
void requireClosedByWriter(const QByteArray &path);

} // namespace NativeFiles
