/*
 * Takes a single-instance lock either with flock on a lock file or by binding an abstract Unix
 * socket name. Each constructor records one of three outcomes and, on failure, a message with the
 * errno text. The descriptor stays open until destruction; closing it releases the lock.
 */
#include "common/SingleInstance.h"

#include <QFile>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellmark {

SingleInstance::SingleInstance(const QString &directory, const QString &programName)
{
    const QString path = directory + u'/' + programName + QStringLiteral(".lock");
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        fail(QStringLiteral("Cannot create the lock file %1").arg(path));
        return;
    }
    // A non-blocking exclusive lock; EWOULDBLOCK means another process already holds it.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        m_outcome = Outcome::Acquired;
    else if (errno == EWOULDBLOCK)
        m_outcome = Outcome::HeldElsewhere;
    else
        fail(QStringLiteral("Cannot lock the file %1").arg(path));
}

// A bound abstract socket name is the lock: no file that another user or program
// directory could miss, and it goes with the process.
SingleInstance::SingleInstance(const MachineWide &lock)
{
    const QByteArray name = lock.name.toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading zero byte and the name together must fit in sun_path.
    if (size_t(name.size()) + 1 > sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        fail(QStringLiteral("Cannot take the lock \"%1\"").arg(lock.name));
        return;
    }
    // sun_path[0] stays zero from the value-initialisation, which places the name in the abstract
    // namespace.
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The length counts exactly the zero byte and the name, with no terminator, since abstract
    // names are matched byte for byte.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), length) == 0)
        m_outcome = Outcome::Acquired;
    else if (m_fd >= 0 && errno == EADDRINUSE)
        m_outcome = Outcome::HeldElsewhere;
    else
        fail(QStringLiteral("Cannot take the lock \"%1\"").arg(lock.name));
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// What failed, with the system's reason from errno.
void SingleInstance::fail(const QString &what)
{
    // Must run straight after the failing call, before anything else changes errno.
    m_failure = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    m_outcome = Outcome::Failed;
}

} // namespace quellmark
