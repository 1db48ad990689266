#pragma once

#include <QtGlobal>

namespace quellmark {

// Ports that nothing uses at the moment of the call, on any address.
quint16 freeTcpPort();
quint16 freeUdpPort();

// True where this machine has the IPv6 loopback address ::1 to bind to.
bool hasIpv6Loopback();

// A port on 127.0.0.1 that refuses every connection for as long as this object lives: it
// is bound, so no other program can listen on it, and never listens.
class RefusingTcpPort
{
public:
    RefusingTcpPort();
    ~RefusingTcpPort();
    RefusingTcpPort(const RefusingTcpPort &) = delete;
    RefusingTcpPort &operator=(const RefusingTcpPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace quellmark
