/*
 * Finds loopback ports by letting the system pick one for a short-lived probe. RefusingTcpPort
 * holds a TCP port that is bound but never listens, so connections to it are refused.
 */
#include "FreePorts.h"

#include <QTcpServer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

quint16 freeTcpPort()
{
    // Port 0 lets the system choose; the probe closes on return, so the port is free again but
    // reserved for nobody.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

RefusingTcpPort::RefusingTcpPort()
{
    // Bound but never listening, the port stays taken while every connection to it is refused.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("cannot bind a refusing port");
    // getsockname fills in the port the system picked for port 0, in network byte order.
    m_port = ntohs(address.sin_port);
}

RefusingTcpPort::~RefusingTcpPort()
{
    ::close(m_socket);
}
