#pragma once

#include "common/wire/FeedDatagram.h"
#include "server/core/FeedSenderList.h"
#include "server/core/PendingQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace quellmark { class LabelBoard; }

namespace quellmark::pellador {

struct ServerSettings;

// The packet feed: takes the feeding programs' datagrams, locks onto one source and queues
// that source's packets.
class FeedIntake : public QObject
{
    Q_OBJECT

public:
    FeedIntake(ServerSettings &settings, PendingQueue &queue, LabelBoard &labels, QObject *parent = nullptr);

    // Receives on the port from IPv4 and IPv6 senders; other local programs may share the
    // port. Throws RunTimeError when it cannot be bound.
    void start(int port);
    void stop();
    bool isActive() const { return m_socket.state() == QAbstractSocket::BoundState; }
    quint16 localPort() const { return m_socket.localPort(); }

    // One datagram as it arrived from sender: taken when FeedSenders allows the sender.
    void receive(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort = 0);
    // One datagram from an allowed sender. An end-of-feed datagram releases the lock only
    // when it comes from the address and port whose packets were being taken.
    void accept(const QByteArray &datagram, const QHostAddress &sender = {}, quint16 senderPort = 0);
    // Takes every datagram the port holds now, without waiting for the event loop.
    void readDatagrams();

    // The letter of the program that sent the last packet, and of the one locked onto.
    QString PacketSource() const { return m_packetSource; }
    void setPacketSource(const QString &letter);
    QString lockedSource() const { return m_lockedSource; }
    // 100 minus the loss the feeding program reported with its last queued packet; 0
    // before the first.
    int feedQuality() const { return m_feedQuality; }
    bool dataSourceDetected() const { return m_dataSourceDetected; }
    // Which program the server receives from, or that no data source is detected; empty
    // for a source letter no program has.
    QString stateText() const;
    int NoDataTicks() const { return m_noDataTicks; }
    int LastSequence() const { return m_lastSequence; }

    // Counts one five-second check without data; after the fifth the feed counts as
    // silent and the next source that sends takes the lock.
    void countQuietInterval();
    // Packets dropped because the pending queue was full, since the last call.
    qint64 takeDroppedPackets();

signals:
    void packetSourceChanged(const QString &letter);
    void lockedSourceChanged(const QString &letter);
    void feedQualityChanged(int quality);

private:
    void queuePacket(const FeedDatagram::Datagram &datagram);
    void setLockedSource(const QString &letter);
    void setFeedQuality(int quality);
    void checkSequence(int sequence);
    const FeedSenderList &allowedSenders();
    void noteRefused(const QHostAddress &sender);

    ServerSettings &m_settings;
    PendingQueue &m_queue;
    LabelBoard &m_labels;
    QUdpSocket m_socket;
    QString m_packetSource = QStringLiteral("S");
    QString m_lockedSource;
    QHostAddress m_lockHolder; // the sender of the last packet taken
    quint16 m_lockHolderPort = 0;
    qint64 m_droppedPackets = 0;
    bool m_dataSourceDetected = false;
    int m_noDataTicks = 0;
    int m_lastSequence = 0;
    int m_feedQuality = 0;
    FeedSenderList m_allowedSenders;
    bool m_allowedSendersRead = false;
    QDateTime m_lastRefusalLogged;
};

} // namespace quellmark::pellador
