#include "common/SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace quellmark {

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

int systemCodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return 2; // file not found
    case ENOTDIR:
        return 3; // path not found
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5; // access denied
    case ENOMEM:
        return 8; // not enough memory
    case EXDEV:
        return 17; // not the same device
    case EROFS:
        return 19; // write protected
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case EEXIST:
        return 80; // file exists
    case EINVAL:
        return 87; // invalid parameter
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case ENAMETOOLONG:
        return 206; // name too long
    case EFBIG:
        return 223; // file too large
    case EIO:
        return 1117; // device input/output error
    case ELOOP:
        return 1921; // name cannot be resolved
    default:
        return 31; // a device or file system failure of no other class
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

} // namespace quellmark
