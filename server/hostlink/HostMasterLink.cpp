#include "server/hostlink/HostMasterLink.h"

#include "common/Clock.h"
#include "server/clients/SocketErrors.h"

namespace quellmark::pellador {

HostMasterLink::HostMasterLink(QObject *parent)
    : QObject(parent)
{
    // Qt reads no more than this ahead, so a host master that sends faster than its
    // messages are handled is held back by TCP instead of filling memory.
    m_socket.setReadBufferSize(InBufferSize);
    connect(&m_socket, &QTcpSocket::connected, this, &HostMasterLink::onSocketConnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &HostMasterLink::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &HostMasterLink::onSocketDisconnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &HostMasterLink::readMessage);
}

HostMasterLink::~HostMasterLink()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

void HostMasterLink::connectTo(const QString &address, int port)
{
    const quint16 portNumber = SocketErrors::portNumber(port);
    disconnectLink();
    m_wasConnected = false;
    m_status = 0;
    m_statusText.clear();
    m_overlongRead = {};
    m_socket.connectToHost(address, portNumber);
}

// At once, so that a new connection can start right after; a half-finished close would
// refuse it.
void HostMasterLink::disconnectLink()
{
    m_socket.abort();
}

bool HostMasterLink::isConnecting() const
{
    return m_socket.state() == QAbstractSocket::HostLookupState
        || m_socket.state() == QAbstractSocket::ConnectingState;
}

HostMasterLink::SendResult HostMasterLink::send(const QByteArray &text)
{
    switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState:
        break;
    case QAbstractSocket::ClosingState:
        return {LinkClosing, QStringLiteral("Connection is closing")};
    default:
        return {NotConnected, QStringLiteral("Not connected")};
    }
    // An empty buffer takes any one text; after that the buffer's size is the limit.
    const qint64 unsent = m_socket.bytesToWrite();
    if (unsent > 0 && unsent + text.size() > OutBufferSize)
        return {SendBufferFull, QStringLiteral("Send buffer full")};
    const bool queued = m_socket.write(text) == text.size();
    m_socket.flush();
    if (!queued || !isConnected())
        return {SocketErrors::number(m_socket.error()), m_socket.errorString()};
    return {};
}

// Socket options only take hold on an open socket.
void HostMasterLink::onSocketConnected()
{
    m_socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, OutBufferSize);
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, InBufferSize);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_wasConnected = true;
    emit connected(0, {});
}

// A failure before the connection stands ends the attempt; one after it is the status of
// the disconnect that follows. A host master that closes its end is an ordinary disconnect.
void HostMasterLink::onSocketError(QAbstractSocket::SocketError socketError)
{
    const int number = SocketErrors::number(socketError);
    if (!m_wasConnected) {
        emit connected(number, m_socket.errorString());
        return;
    }
    if (socketError == QAbstractSocket::RemoteHostClosedError || m_status != 0)
        return;
    m_status = number;
    m_statusText = m_socket.errorString();
}

void HostMasterLink::onSocketDisconnected()
{
    const int status = m_status;
    const QString statusText = m_statusText;
    m_wasConnected = false;
    m_status = 0;
    m_statusText.clear();
    emit disconnected(status, statusText);
}

// Messages carry no terminator: each read is one message, as the host master wrote it.
// A read that fills the whole buffer is part of a message longer than the link takes; cut
// into reads, its rest would count as messages of their own (a long server list's tail
// as a broadcast to every client), so it is dropped up to the first pause.
void HostMasterLink::readMessage()
{
    const QByteArray message = m_socket.read(InBufferSize);
    if (message.isEmpty())
        return;
    const QDateTime now = Clock::current().now();
    const bool restOfTooLong = m_overlongRead.isValid() && now >= m_overlongRead
        && m_overlongRead.msecsTo(now) < ContinuationMs;
    if (!restOfTooLong && message.size() < InBufferSize) {
        m_overlongRead = {};
        emit dataReceived(message);
        return;
    }
    if (!restOfTooLong)
        emit messageTooLong();
    m_overlongRead = now;
}

} // namespace quellmark::pellador
