/*
 * Accepts local connections on the command port and greets each. It keeps them in m_connections,
 * which caps how many are open and lets the destructor detach them. Every connection is closed
 * CommandWaitMs after it opened. Each readyRead is one read of up to InBufferSize bytes, and an
 * exact match emits endAllNowReceived after the reply. On disconnect the socket leaves the set, is
 * deleted later and is logged. Socket errors reach the log only when the logActivity callback
 * returns true.
 */
#include "server/hostlink/CommandListener.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "common/RunTimeError.h"
#include "server/clients/SocketErrors.h"

#include <QTcpSocket>

namespace quellmark::pellador {

namespace {

// Commands are a few bytes; a local program that sends more is not read further.
constexpr qint64 InBufferSize = 1024;

const QString CommandSource = QStringLiteral("Command");
const QByteArray EndAllNow = QByteArrayLiteral("EndAllNow");

} // namespace

CommandListener::CommandListener(std::function<bool()> logActivity, QObject *parent)
    : QObject(parent)
    , m_logActivity(std::move(logActivity))
{
    connect(&m_server, &QTcpServer::newConnection, this, &CommandListener::acceptPending);
    // Accept failures go through the same logging gate as connection errors.
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError socketError) {
        logError(SocketErrors::number(socketError), m_server.errorString());
    });
}

CommandListener::~CommandListener()
{
    // Connections closed while the listener goes away must not reach its handlers.
    for (QTcpSocket *socket : std::as_const(m_connections))
        socket->disconnect(this);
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
        // Sockets that are refused are aborted and deleted without a greeting and never enter
        // m_connections.
        if (!isLocalPeer(socket->peerAddress()) || m_connections.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Kept for the disconnect log line, which runs once the connection is gone.
        const QString remoteAddress = socket->peerAddress().toString();
        m_connections.insert(socket);
        // Limits what Qt reads ahead, so one read sees at most 1024 bytes.
        socket->setReadBufferSize(InBufferSize);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readCommands(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError socketError) {
            // The peer closing its end is the normal way a connection ends, so it is not logged.
            if (socketError != QAbstractSocket::RemoteHostClosedError)
                logError(SocketErrors::number(socketError), socket->errorString());
        });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket, remoteAddress] { finishConnection(socket, remoteAddress); });
        // Starts from the connection's open, so it closes even a connection that already sent its
        // command.
        Clock::current().callAfter(CommandWaitMs, socket, [socket] { socket->disconnectFromHost(); });
        // A greeting that cannot be sent changes nothing.
        socket->write("You are connected to " + socket->localAddress().toString().toLatin1() + "\r\n");
        socket->flush();
        WriteLog(CommandSource, QStringLiteral("Command Port connect by ") + remoteAddress);
    }
}

// Each read is one command; anything but the exact command is ignored.
bool CommandListener::isEndAllNow(const QByteArray &received)
{
    return received == EndAllNow;
}

void CommandListener::readCommands(QTcpSocket *socket)
{
    // A command with anything around it, such as EndAllNow followed by CR LF, or one split over
    // two reads, does not match.
    if (!isEndAllNow(socket->read(InBufferSize)))
        return;
    socket->write(socket->localAddress().toString().toLatin1() + " Shutting Down Now\r\n");
    socket->flush();
    emit endAllNowReceived();
}

void CommandListener::finishConnection(QTcpSocket *socket, const QString &remoteAddress)
{
    // Removed from the set before deletion, so the destructor never touches a socket that is
    // already scheduled for deletion.
    m_connections.remove(socket);
    socket->deleteLater();
    WriteLog(CommandSource, QStringLiteral("Command Port Disconnected - ") + remoteAddress);
}

void CommandListener::logError(int code, const QString &description) const
{
    // An empty callback means nothing is logged.
    if (m_logActivity && m_logActivity())
        WriteLog(CommandSource, SocketErrors::logText(code, description));
}

} // namespace quellmark::pellador
