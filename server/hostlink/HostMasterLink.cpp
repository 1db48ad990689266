#include "HostMasterLink.h"

#include "SocketErrors.h"

HostMasterLink::HostMasterLink(QObject *parent)
    : QObject(parent)
{
    m_socket.setReadBufferSize(InBufferSize);
    // Socket options only take hold on an open socket.
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, OutBufferSize);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, InBufferSize);
        m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    });
}

void HostMasterLink::connectTo(const QString &address, int port)
{
    disconnectLink();
    m_socket.connectToHost(address, SocketErrors::portNumber(port));
}

// At once, so that a new connection can start right after; a half-finished close would
// refuse it.
void HostMasterLink::disconnectLink()
{
    m_socket.abort();
}

bool HostMasterLink::send(const QByteArray &text)
{
    return isConnected() && m_socket.write(text) == text.size();
}
