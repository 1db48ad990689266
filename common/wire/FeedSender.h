#pragma once

#include "common/wire/FeedDatagram.h"

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace quellmark {

// A feeding program's end of the packet feed: sends feed datagrams to the configured server
// address and never reads. Failures throw RunTimeError for the caller's handler.
class FeedSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int TypeOfService = 68;
    // The numbers the socket control reports these failures with.
    static constexpr int InvalidAddressError = 380;
    static constexpr int NotActiveError = 8018;

    explicit FeedSender(QObject *parent = nullptr);

    // remoteHost is a dotted address; the broadcast addresses are allowed.
    void activate(const QString &remoteHost, quint16 remotePort);
    void deactivate();
    bool isActive() const { return m_socket.state() == QAbstractSocket::BoundState; }

    // The engine's datagram: source "R", loss "00".
    void sendPacket(int sequence, const QByteArray &packet);
    void sendDatagram(const FeedDatagram::Datagram &datagram);
    // Datagrams the socket took since start-up.
    qint64 datagramsSent() const { return m_datagramsSent; }
    void sendEndOfFeed();

    // The type of service the socket carries, as the system reports it.
    int typeOfService();

private:
    void send(const QByteArray &datagram);

    QUdpSocket m_socket;
    QHostAddress m_remoteHost;
    quint16 m_remotePort = 0;
    qint64 m_datagramsSent = 0;
};

} // namespace quellmark
