#include "tests/support/FreePorts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quellmark {

namespace {

// Ports are handed out from below the kernel's ephemeral range: a port the kernel picked
// for a probe is free again once the probe closes, and any connection or unbound datagram
// socket of another test running alongside may be given it before the test binds it.
constexpr int LowestPort = 12000;

int ephemeralRangeStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return 32768;
    return range.readAll().simplified().split(' ').value(0).toInt();
}

template <typename Probe>
quint16 freePort(Probe bindsTo)
{
    static const int end = ephemeralRangeStart();
    if (end - LowestPort < 1000)
        return bindsTo(0);
    // Each test program starts at a random place and walks on, so programs running side by
    // side seldom try the same port and one program never hands out a port twice.
    static int next = LowestPort + int(QRandomGenerator::global()->bounded(end - LowestPort));
    for (int tried = 0; tried < end - LowestPort; ++tried) {
        const auto port = quint16(next);
        next = next + 1 < end ? next + 1 : LowestPort;
        if (bindsTo(port) == port)
            return port;
    }
    return bindsTo(0);
}

} // namespace

quint16 freeTcpPort()
{
    return freePort([](quint16 port) {
        QTcpServer probe;
        return probe.listen(QHostAddress::Any, port) ? probe.serverPort() : quint16(0);
    });
}

quint16 freeUdpPort()
{
    return freePort([](quint16 port) {
        QUdpSocket probe;
        return probe.bind(QHostAddress::Any, port, QUdpSocket::DontShareAddress) ? probe.localPort() : quint16(0);
    });
}

bool hasIpv6Loopback()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHostIPv6, 0);
}

RefusingTcpPort::RefusingTcpPort()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("cannot bind a refusing port");
    m_port = ntohs(address.sin_port);
}

RefusingTcpPort::~RefusingTcpPort()
{
    ::close(m_socket);
}

} // namespace quellmark
