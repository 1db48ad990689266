#include "SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace SystemErrors {

int numberForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return PermissionDenied;
    case EISDIR:
    case EROFS:
    case EEXIST:
    case EMFILE:
    case ENFILE:
        return PathFileAccess;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return PathNotFound;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EIO:
        return DeviceIo;
    default:
        return Internal;
    }
}

QString textForErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isHeldFile(int number)
{
    return number == PermissionDenied || number == PathFileAccess || number == SharingViolation;
}

bool isSharingViolation(int error)
{
    return error == EAGAIN || error == EBUSY || error == ETXTBSY;
}

} // namespace SystemErrors
