/*
 * Implements the byte-name file helpers over POSIX calls. Listings come from opendir and readdir,
 * with each entry's kind taken from d_type where the file system supplies it. Existence and stamps
 * use lstat, so a link is described as itself, while fileSize uses stat and follows it. Failures
 * become RunTimeError through throwErrno, which maps errno with SystemErrors. Temporary files
 * carry a dot prefix, so the listing reports them as Hidden and scans for ordinary files pass over
 * them.
 */
#include "engine/queues/NativeFiles.h"

#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::kestrova {

namespace NativeFiles {

namespace {

const QByteArray TemporaryPrefix = QByteArrayLiteral(".kvtemp-");

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::Ordinary;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISFIFO(mode))
        return EntryKind::Pipe;
    return EntryKind::Other;
}

EntryKind kindOf(int directoryFd, const dirent *entry)
{
    // A leading dot makes the entry Hidden before its type is looked at, which also covers names
    // from createTemporary.
    if (entry->d_name[0] == '.')
        return EntryKind::Hidden;
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::Ordinary;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_FIFO:
        return EntryKind::Pipe;
    // DT_UNKNOWN means the file system gave no type here, so the type is read with fstatat below.
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat status = {};
    // AT_SYMLINK_NOFOLLOW reports a link as Link rather than as its target; an entry gone since it
    // was listed comes out as Other.
    if (::fstatat(directoryFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Other;
    return kindOf(status.st_mode);
}

qint64 nanoseconds(const timespec &time)
{
    // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

DirectoryListing::DirectoryListing(const QByteArray &directory)
    : m_listing(::opendir(directory.constData()))
{
}

DirectoryListing::~DirectoryListing()
{
    if (m_listing)
        ::closedir(m_listing);
}

std::optional<Entry> DirectoryListing::next()
{
    if (!m_listing)
        return std::nullopt;
    while (const dirent *entry = ::readdir(m_listing)) {
        // The two dot entries are dropped here, so callers never see them at all, not even as
        // Hidden.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // dirfd resolves the name against the directory already open, not against the path it was
        // opened by.
        return Entry{QByteArray(entry->d_name), kindOf(::dirfd(m_listing), entry)};
    }
    return std::nullopt;
}

bool exists(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0;
}

std::optional<FileStamp> stampOf(const QByteArray &path)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
                     quint64(status.st_ino)};
}

void throwErrno(int error)
{
    throw RunTimeError(SystemErrors::numberForErrno(error), SystemErrors::textForErrno(error));
}

void removeFile(const QByteArray &path)
{
    if (::unlink(path.constData()) != 0)
        throwErrno(errno);
}

qint64 fileSize(const QByteArray &path)
{
    struct stat status = {};
    // A failed stat also yields 0, so a missing file cannot be told from an empty one.
    return ::stat(path.constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

int createTemporary(const QByteArray &directory, QByteArray *path)
{
    static unsigned counter = 0;
    for (;;) {
        *path = directory + TemporaryPrefix + QByteArray::number(::getpid()) + '-' + QByteArray::number(++counter);
        const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // With O_EXCL an existing name fails with EEXIST and the next number is tried; any other
        // failure returns -1 at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

bool isTemporaryName(const QByteArray &name)
{
    return name.startsWith(TemporaryPrefix);
}

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what it took; EINTR is
        // retried.
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// A write lease is granted only while no other descriptor is open on the file, which is
// the closest Linux comes to opening it with exclusive sharing. It is released at once.
// Only the file's owner (or a holder of CAP_LEASE) gets one, and some file systems grant
// none: those refusals say nothing about the writer.
// Its break signal is one ignored by default, so that another process opening the file
// in that instant cannot stop this one.
WriterTest testClosedByWriter(const QByteArray &path)
{
    // O_NOFOLLOW makes a link fail to open, so the test never reaches a link's target.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    ::fcntl(fd, F_SETSIG, SIGURG);
    const int error = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
    if (error == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    if (error == 0)
        return WriterTest::Closed;
    // Only a refusal that SystemErrors counts as a sharing violation means another holder; every
    // other refusal is CannotTest.
    if (SystemErrors::isSharingViolation(error))
        throw RunTimeError(SystemErrors::PermissionDenied, SystemErrors::textForErrno(error));
    return WriterTest::CannotTest;
}

} // namespace NativeFiles

} // namespace quellmark::kestrova
