/*
 * Stands in for a peer on a loopback address by listening on a port the kernel picks. Each
 * accepted connection either becomes the current link or is closed at once. The link is then
 * written to, closed or reset by the tests.
 */
#include "tests/support/LoopbackPeer.h"

#include <QTest>

#include <sys/socket.h>

namespace quellmark {

LoopbackPeer::LoopbackPeer(const QHostAddress &address, QObject *parent)
    : QObject(parent)
    , m_address(address)
{
    // Port 0 lets the kernel choose; listenAgain reuses the saved port, so the peer comes back
    // where clients expect it.
    m_server.listen(address, 0);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackPeer::takeLinks);
}

bool LoopbackPeer::waitForLink(int count)
{
    // Needs both the count reached and the latest link still connected, polling for up to 5000 ms.
    return QTest::qWaitFor([&] { return m_linksTaken >= count && hasLink(); }, 5000);
}

void LoopbackPeer::send(const QByteArray &bytes)
{
    if (!m_link)
        return;
    m_link->write(bytes);
    m_link->flush();
}

void LoopbackPeer::closeLink()
{
    if (m_link)
        m_link->disconnectFromHost();
}

void LoopbackPeer::resetLink()
{
    if (!m_link)
        return;
    // A linger of zero seconds makes the close send a reset instead of FIN.
    const linger resetOnClose{1, 0};
    ::setsockopt(int(m_link->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    m_link->abort();
}

void LoopbackPeer::takeLinks()
{
    // Drains every pending connection. Ones closed at once still count in m_linksTaken but never
    // replace the link.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_linksTaken;
        if (m_closesAtOnce) {
            socket->disconnectFromHost();
            continue;
        }
        m_link = socket;
        emit linkTaken(socket);
    }
}

} // namespace quellmark
