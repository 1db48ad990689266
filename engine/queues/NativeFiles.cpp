#include "NativeFiles.h"

#include "RunTimeError.h"
#include "SystemErrors.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NativeFiles {

namespace {

bool isOrdinaryFile(int directoryFd, const dirent *entry)
{
    if (entry->d_name[0] == '.')
        return false;
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat status = {};
    return ::fstatat(directoryFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::optional<QByteArray> firstOrdinaryFile(const QByteArray &directory)
{
    DIR *listing = ::opendir(directory.constData());
    if (!listing)
        return std::nullopt;
    std::optional<QByteArray> first;
    while (const dirent *entry = ::readdir(listing)) {
        if (isOrdinaryFile(::dirfd(listing), entry)) {
            first = QByteArray(entry->d_name);
            break;
        }
    }
    ::closedir(listing);
    return first;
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
    return ::stat(path.constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

int createTemporary(const QByteArray &directory, QByteArray *path)
{
    static unsigned counter = 0;
    for (;;) {
        *path = directory + ".kvtemp-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++counter);
        const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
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
// the closest Linux comes to opening it with exclusive sharing; not getting it counts as
// the file being in use. It is released at once.
// Its break signal is one ignored by default, so that another process opening the file
// in that instant cannot stop this one.
void requireClosedByWriter(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    ::fcntl(fd, F_SETSIG, SIGURG);
    const int error = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
    if (error == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    if (error != 0)
        throw RunTimeError(SystemErrors::PermissionDenied, SystemErrors::textForErrno(error));
}

} // namespace NativeFiles
