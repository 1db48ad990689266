#include "common/status/BoundedTcpServer.h"

#include "common/Clock.h"

#include <QTcpSocket>

namespace quellmark {

BoundedTcpServer::BoundedTcpServer(QObject *parent)
    : QTcpServer(parent)
{
    // A burst of page loads waits in the accept queue rather than being refused by it.
    setListenBacklogSize(MaxConnections);
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &BoundedTcpServer::closeOverdue);
}

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor) || m_connections.size() >= MaxConnections) {
        socket->abort();
        delete socket;
        return;
    }
    // A connection that never sends a whole request is cut like a request that never ends,
    // so silent connections cannot hold every place until the idle limit.
    Connection &connection = m_connections[socket];
    connection.lastActivity = Clock::current().now();
    connection.unansweredSince = connection.lastActivity;
    // Connected before the HTTP server's own handler, so it sees the bytes first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { answered(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
    m_watch.start();
    addPendingConnection(socket);
}

void BoundedTcpServer::received(QTcpSocket *socket)
{
    Connection &connection = m_connections[socket];
    connection.lastActivity = Clock::current().now();
    if (!connection.unansweredSince.isValid())
        connection.unansweredSince = connection.lastActivity;
    // Counted as the bytes arrive, so a request dribbled in small pieces meets the same limit.
    connection.unansweredBytes += socket->bytesAvailable();
    if (connection.unansweredBytes > MaxRequestBytes)
        close(socket);
}

void BoundedTcpServer::answered(QTcpSocket *socket)
{
    Connection &connection = m_connections[socket];
    connection.lastActivity = Clock::current().now();
    connection.unansweredBytes = 0;
    connection.unansweredSince = {};
}

void BoundedTcpServer::closeOverdue()
{
    const QDateTime now = Clock::current().now();
    const auto expired = [&now](const QDateTime &since, int limitMs) {
        return since.isValid() && since.msecsTo(now) > limitMs;
    };
    QList<QTcpSocket *> overdue;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        const Connection &connection = it.value();
        if (expired(connection.unansweredSince, RequestDeadlineMs) || expired(connection.lastActivity, IdleLimitMs))
            overdue.append(it.key());
    }
    for (QTcpSocket *socket : overdue)
        close(socket);
    if (m_connections.isEmpty())
        m_watch.stop();
}

void BoundedTcpServer::close(QTcpSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace quellmark
