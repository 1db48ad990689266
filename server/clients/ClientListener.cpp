#include "server/clients/ClientListener.h"

#include "common/ActivityLog.h"
#include "server/clients/ClientOutput.h"
#include "server/clients/PeerAddress.h"
#include "common/RunTimeError.h"
#include "server/clients/SocketErrors.h"

#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>

namespace quellmark::pellador {

namespace {

// The descriptors this process may still open before its limit.
int descriptorsLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX;
    DIR *listing = ::opendir("/proc/self/fd");
    if (!listing)
        return INT_MAX;
    int open = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            ++open;
    }
    ::closedir(listing); // its own descriptor was counted and is free again
    return int(std::min<rlim_t>(limit.rlim_cur, INT_MAX)) - (open - 1);
}

} // namespace

ClientListener::ClientListener(QObject *parent)
    : QObject(parent)
{
    m_server.setListenBacklogSize(Backlog);
    connect(&m_server, &QTcpServer::newConnection, this, &ClientListener::acceptPending);
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError socketError) {
        emit error(SocketErrors::number(socketError), m_server.errorString());
    });
}

ClientListener::~ClientListener()
{
    // Connections closed while the listener goes away must not reach its handlers.
    for (const Connection &connection : std::as_const(m_connections)) {
        if (connection.socket)
            connection.socket->disconnect(this);
    }
}

void ClientListener::setLocalPort(quint16 port)
{
    m_port = port;
}

void ClientListener::startListening()
{
    if (m_server.isListening())
        return;
    if (!m_server.listen(QHostAddress::Any, m_port))
        throw RunTimeError(SocketErrors::number(m_server.serverError()), m_server.errorString());
}

void ClientListener::stopListening()
{
    m_server.close();
}

bool ClientListener::isConnected(int id) const
{
    const ClientOutput *output = outputOf(id);
    return output && output->isConnected();
}

QString ClientListener::remoteAddress(int id) const
{
    return m_connections.value(id).remoteAddress;
}

QTcpSocket *ClientListener::socketOf(int id) const
{
    const auto it = m_connections.constFind(id);
    return it == m_connections.cend() ? nullptr : it->socket.data();
}

ClientOutput *ClientListener::outputOf(int id) const
{
    return id > 0 && id <= HighestId ? m_outputs[size_t(id)] : nullptr;
}

int ClientListener::lowestFreeId() const
{
    int id = 1;
    for (auto it = m_connections.cbegin(); it != m_connections.cend() && it.key() == id; ++it)
        ++id;
    return id <= HighestId ? id : 0;
}

void ClientListener::acceptPending()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (!descriptorsToSpare()) {
            socket->close();
            socket->deleteLater();
            continue;
        }
        const int id = lowestFreeId();
        if (id == 0) {
            // Every id the client table can hold is taken: no room even to refuse politely.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(OutBufferSize));
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, InBufferSize);
        socket->setReadBufferSize(InBufferSize);
        Connection connection;
        connection.socket = socket;
        connection.remoteAddress = peerAddressText(socket->peerAddress());
        m_connections.insert(id, connection);
        ClientOutput *output = new ClientOutput(socket);
        m_outputs[size_t(id)] = output;
        ++m_perAddress[connection.remoteAddress];
        connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] { readUnits(id, socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id, socket] { noteSocketError(id, socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] { finishConnection(id, socket); });
        connect(output, &ClientOutput::failed, this,
                [this, id, socket](int error) { noteWriteFailure(id, socket, error); });
        emit connected(id);
    }
}

// Running out of descriptors would stop the server: a listener that meets the limit stops
// taking connections for good, Qt aborts when a new thread finds no descriptor for its
// wake-up pipe, and the log and the store need theirs.
bool ClientListener::descriptorsToSpare()
{
    const bool reached = descriptorsLeft() < DescriptorReserve;
    if (reached != m_reserveReached) {
        m_reserveReached = reached;
        WriteLog(QStringLiteral("Client"), reached ? QStringLiteral("Too Few File Descriptors Left - New Connections Refused")
                                                   : QStringLiteral("File Descriptors Free Again - New Connections Taken"));
    }
    return !reached;
}

// Each read of at most InBufferSize bytes is one data event, as the clients' logon
// texts are short and arrive in one piece.
void ClientListener::readUnits(int id, QTcpSocket *socket)
{
    while (socketOf(id) == socket && socket->state() == QAbstractSocket::ConnectedState
           && socket->bytesAvailable() > 0) {
        emit dataReceived(id, socket->read(InBufferSize));
    }
}

void ClientListener::noteSocketError(int id, QTcpSocket *socket)
{
    // A peer that closes its end is an ordinary disconnect, not a failure.
    if (socketOf(id) != socket || socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    Connection &connection = m_connections[id];
    connection.status = SocketErrors::number(socket->error());
    connection.statusText = socket->errorString();
}

// A write that fails ends the connection as a failing socket does; a peer that has gone
// away is an ordinary disconnect.
void ClientListener::noteWriteFailure(int id, QTcpSocket *socket, int error)
{
    if (socketOf(id) != socket)
        return;
    if (error != EPIPE && error != ECONNRESET) {
        Connection &connection = m_connections[id];
        connection.status = SocketErrors::number(QAbstractSocket::NetworkError);
        connection.statusText = qt_error_string(error);
    }
    socket->abort();
}

void ClientListener::finishConnection(int id, QTcpSocket *socket)
{
    if (socketOf(id) != socket)
        return;
    release(id);
    socket->deleteLater();
}

// Handlers of the disconnected event still find the connection's address.
void ClientListener::release(int id)
{
    const Connection gone = m_connections.value(id);
    emit disconnected(id, gone.status, gone.statusText);
    m_connections.remove(id);
    m_outputs[size_t(id)] = nullptr;
    if (--m_perAddress[gone.remoteAddress] <= 0)
        m_perAddress.remove(gone.remoteAddress);
}

ClientListener::SendResult ClientListener::send(int id, const QByteArray &text)
{
    ClientOutput *output = outputOf(id);
    if (!output || !output->isConnected())
        return {SendResult::Failed, SocketErrors::number(QAbstractSocket::UnknownSocketError),
                QStringLiteral("Not connected")};
    if (!output->write(text, OutBufferSize))
        return {SendResult::BufferFull, 0, {}, output->passedOn()};
    return {};
}

void ClientListener::closeConnection(int id)
{
    QTcpSocket *socket = socketOf(id);
    if (!socket)
        return;
    ClientOutput *output = outputOf(id);
    output->flush();
    if (output->unsent() > 0 || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        return;
    }
    socket->disconnect(this);
    release(id);
    linger(socket);
}

// Closing a socket with unread data makes the system reset the connection, and a reset
// can discard what the peer has not yet read (a refused client's server list). So only
// the sending half closes here; the socket goes once the peer has closed its end.
void ClientListener::linger(QTcpSocket *socket)
{
    m_lingering.removeAll(nullptr);
    socket->readAll();
    if (m_lingering.size() >= MaxLingering) {
        socket->disconnectFromHost();
        socket->deleteLater();
        return;
    }
    m_lingering.append(socket);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(LingerMilliseconds, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
}

} // namespace quellmark::pellador
