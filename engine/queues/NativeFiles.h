#pragma once

#include <QByteArray>

#include <dirent.h>
#include <optional>

namespace quellmark::kestrova {

// File system access by names in the file system's own bytes: a name that is not valid
// text is still listed, tested and deleted as it is.
namespace NativeFiles {

// What a directory entry is, as far as the intake cares.
enum class EntryKind { Ordinary, Hidden, Folder, Link, Pipe, Other };

struct Entry
{
    QByteArray name;
    EntryKind kind = EntryKind::Other;
};

// The entries of a directory in the order the file system lists them, read one at a time
// so that a caller who stops early never reads the rest. Yields nothing when the
// directory cannot be read.
class DirectoryListing
{
public:
    explicit DirectoryListing(const QByteArray &directory);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing &) = delete;
    DirectoryListing &operator=(const DirectoryListing &) = delete;

    std::optional<Entry> next();

private:
    DIR *m_listing;
};

// The first ordinary file the directory listing yields (not a folder, link or device,
// and not hidden) for which skip is false; none when there is none.
template<typename Skip>
std::optional<QByteArray> firstOrdinaryFile(const QByteArray &directory, Skip skip)
{
    DirectoryListing listing(directory);
    while (const std::optional<Entry> entry = listing.next()) {
        if (entry->kind == EntryKind::Ordinary && !skip(entry->name))
            return entry->name;
    }
    return std::nullopt;
}

// True when path names anything, even a dangling link.
bool exists(const QByteArray &path);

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

// True for a name createTemporary gives, and for a name a library derives from one (the
// archive library writes beside the file it replaces). Such a file that outlived its
// writer was cut off by a crash.
bool isTemporaryName(const QByteArray &name);

// Writes all of data; 0, or the errno of the failure.
int writeAll(int fd, const char *data, qint64 size);

// Whether the writer of a file has closed it, as far as the system can tell.
enum class WriterTest { Closed, CannotTest };

// Closed when no other process holds the file open; CannotTest when the system cannot tell
// for this file (it belongs to another user, or its file system keeps no leases). Throws
// RunTimeError (permission denied) while another process holds the file, and with the
// error of the failure when the file cannot be opened at all.
WriterTest testClosedByWriter(const QByteArray &path);

// What changes while a file is being written: its size, times and identity.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of a file; none when it cannot be read.
std::optional<FileStamp> stampOf(const QByteArray &path);

} // namespace NativeFiles

} // namespace quellmark::kestrova
