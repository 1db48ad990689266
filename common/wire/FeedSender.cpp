/*
 * Sends the packet feed's datagrams over UDP. activate checks the remote address and binds a local
 * socket of the same IP family on a port the system picks. sendPacket, sendDatagram and
 * sendEndOfFeed each format a datagram through FeedDatagram and hand it to send. send refuses
 * while the socket is not bound and counts only datagrams written in full. Every failure throws
 * RunTimeError tagged with the source name UDPPort.
 */
#include "common/wire/FeedSender.h"

#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QVariant>

namespace quellmark {

namespace {

const QString SourceName = QStringLiteral("UDPPort");

} // namespace

FeedSender::FeedSender(QObject *parent)
    : QObject(parent)
{
}

void FeedSender::activate(const QString &remoteHost, quint16 remotePort)
{
    // Closing first lets a repeated activate bind afresh. It also means a refused address below
    // leaves the sender inactive rather than still aimed at its old target.
    deactivate();
    QHostAddress address;
    // setAddress takes only numeric addresses and does no name lookup, so text such as
    // "not.an.address" throws here.
    if (!address.setAddress(remoteHost.trimmed()))
        throw RunTimeError(InvalidAddressError,
                           QStringLiteral("Invalid remote host address: ") + remoteHost, SourceName);
    // The local wildcard matches the remote family, because a socket bound to the IPv4 wildcard
    // cannot send to an IPv6 destination.
    const QHostAddress local =
        address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    // Port 0 lets the system choose the local port, since the sender never receives.
    if (!m_socket.bind(local, 0))
        throw RunTimeError(SystemErrors::DeviceIo, m_socket.errorString(), SourceName);
    m_socket.setSocketOption(QAbstractSocket::TypeOfServiceOption, TypeOfService);
    m_remoteHost = address;
    m_remotePort = remotePort;
}

void FeedSender::deactivate()
{
    // After closing, the socket leaves the bound state, so isActive is false and later sends
    // throw; m_datagramsSent is kept.
    m_socket.close();
}

void FeedSender::sendPacket(int sequence, const QByteArray &packet)
{
    send(FeedDatagram::forPacket(sequence, packet));
}

void FeedSender::sendDatagram(const FeedDatagram::Datagram &datagram)
{
    send(FeedDatagram::build(datagram));
}

void FeedSender::sendEndOfFeed()
{
    send(FeedDatagram::endOfFeed());
}

int FeedSender::typeOfService()
{
    return m_socket.socketOption(QAbstractSocket::TypeOfServiceOption).toInt();
}

void FeedSender::send(const QByteArray &datagram)
{
    if (!isActive())
        throw RunTimeError(NotActiveError, QStringLiteral("The packet feed is not active"), SourceName);
    // A short write or a failed one (-1) throws, and that datagram is not counted.
    if (m_socket.writeDatagram(datagram, m_remoteHost, m_remotePort) != datagram.size())
        throw RunTimeError(SystemErrors::DeviceIo, m_socket.errorString(), SourceName);
    ++m_datagramsSent;
}

} // namespace quellmark
