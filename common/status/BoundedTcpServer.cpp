#include "BoundedTcpServer.h"

#include <QTcpSocket>

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server's own handler, so it sees the bytes first.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        if (socket->bytesAvailable() > MaxRequestBytes)
            socket->abort();
    });
    addPendingConnection(socket);
}
