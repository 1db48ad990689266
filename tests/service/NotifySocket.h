#pragma once

#include <QByteArrayList>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// Stands in for systemd's notification socket: a datagram socket on a path that collects
// every message a program sends to it.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path)
        : m_path(path.toLocal8Bit())
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof(address.sun_path) - 1);
        ::unlink(m_path.constData());
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~NotifySocket()
    {
        ::close(m_fd);
        ::unlink(m_path.constData());
    }
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    bool bound() const { return m_bound; }
    QByteArray path() const { return m_path; }

    // Messages received since the last call.
    QByteArrayList take()
    {
        QByteArrayList messages;
        char buffer[4096];
        for (;;) {
            const ssize_t size = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (size < 0)
                break;
            messages.append(QByteArray(buffer, int(size)));
        }
        return messages;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_bound = false;
};
