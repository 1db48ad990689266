#include "common/SystemdNotifier.h"

#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quellmark {

namespace {

// A status text more often than this would only load the journal.
constexpr qint64 StatusIntervalMs = 1000;

} // namespace

SystemdNotifier::SystemdNotifier(QObject *parent)
    : QObject(parent)
    , m_socketPath(qgetenv("NOTIFY_SOCKET"))
{
    const qint64 watchdogUsec = qgetenv("WATCHDOG_USEC").toLongLong();
    // systemd asks for a ping at least every WATCHDOG_USEC; twice as often leaves room.
    if (watchdogUsec > 0)
        m_pingIntervalMs = std::max<qint64>(1, watchdogUsec / 2000);
}

void SystemdNotifier::follow(const QTimer &mainTimer, std::function<QString()> status)
{
    m_status = std::move(status);
    if (active())
        connect(&mainTimer, &QTimer::timeout, this, &SystemdNotifier::tick);
}

// Told once, however often the program finds itself ready.
void SystemdNotifier::ready()
{
    if (m_ready)
        return;
    m_ready = true;
    send("READY=1");
    m_sincePing.start();
    m_sinceStatus.start();
}

void SystemdNotifier::stopping()
{
    send("STOPPING=1");
}

void SystemdNotifier::tick()
{
    if (m_pingIntervalMs > 0 && (!m_sincePing.isValid() || m_sincePing.elapsed() >= m_pingIntervalMs)) {
        send("WATCHDOG=1");
        m_sincePing.start();
    }
    if (!m_status || (m_sinceStatus.isValid() && m_sinceStatus.elapsed() < StatusIntervalMs))
        return;
    const QString status = m_status().simplified();
    if (status != m_sentStatus) {
        send("STATUS=" + status.toUtf8());
        m_sentStatus = status;
    }
    m_sinceStatus.start();
}

void SystemdNotifier::send(const QByteArray &message)
{
    if (!active())
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(m_socketPath.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, m_socketPath.constData(), size_t(m_socketPath.size()));
    // A leading '@' names a socket in the abstract namespace.
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(m_socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    ::sendto(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&address),
             length);
    ::close(fd);
}

} // namespace quellmark
