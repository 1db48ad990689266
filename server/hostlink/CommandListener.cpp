#include "CommandListener.h"

#include "RunTimeError.h"
#include "SocketErrors.h"

#include <QTcpSocket>

namespace {
// Commands are a few bytes; a local program that sends more is not read further.
constexpr qint64 InBufferSize = 1024;
} // namespace

CommandListener::CommandListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CommandListener::acceptPending);
}

void CommandListener::startListening(int port)
{
    const quint16 portNumber = SocketErrors::portNumber(port);
    if (!m_server.listen(QHostAddress::LocalHost, portNumber))
        throw RunTimeError(SocketErrors::number(m_server.serverError()), m_server.errorString());
}

void CommandListener::stopListening()
{
    m_server.close();
}

QHostAddress CommandListener::localAddress() const
{
    return m_server.serverAddress();
}

bool CommandListener::isLocalPeer(const QHostAddress &address)
{
    return address.isLoopback();
}

void CommandListener::acceptPending()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (!isLocalPeer(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(InBufferSize);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
