#include "server/core/FeedIntake.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "common/LabelBoard.h"
#include "server/clients/PeerAddress.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerSettings.h"
#include "server/clients/SocketErrors.h"

#include <QNetworkDatagram>

#include <utility>

namespace quellmark::pellador {

namespace {

constexpr int SilentAfterChecks = 4;
constexpr qint64 RefusalLogSeconds = 60; // a refused sender is named once a minute at most

const QString FeedSource = QStringLiteral("UDP");

QString sourceCaption(const QString &letter)
{
    if (letter == QStringLiteral("I"))
        return QStringLiteral("Receiving data from Zintar Engine");
    if (letter == QStringLiteral("S"))
        return QStringLiteral("Receiving data from Drumlake Engine");
    if (letter == QStringLiteral("R"))
        return QStringLiteral("Receiving data from Kestrova Engine");
    return {};
}

} // namespace

QString FeedIntake::stateText() const
{
    return m_dataSourceDetected ? sourceCaption(m_packetSource)
                                : QStringLiteral("No Data Source Detected. NOT SERVING DATA");
}

FeedIntake::FeedIntake(ServerSettings &settings, PendingQueue &queue, LabelBoard &labels, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_queue(queue)
    , m_labels(labels)
{
    connect(this, &FeedIntake::feedQualityChanged, this, [this](int quality) {
        m_labels.setText(ServerLabels::lblPercentage, QString::number(quality) + u'%');
    });
    connect(&m_socket, &QUdpSocket::readyRead, this, &FeedIntake::readDatagrams);
    connect(&m_socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (m_settings.LogActivity)
            WriteLog(FeedSource, QStringLiteral("UDP Error %1:").arg(SocketErrors::number(error))
                                                + m_socket.errorString());
    });
}

void FeedIntake::start(int port)
{
    const quint16 portNumber = SocketErrors::portNumber(port);
    stop();
    // Any address of both families on one socket: IPv6 senders, and IPv4 ones as mapped
    // addresses, the engine's loopback broadcast (127.255.255.255) among them. Without an
    // IPv6 stack the socket is an IPv4 one.
    if (!m_socket.bind(QHostAddress::Any, portNumber, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw RunTimeError(SocketErrors::number(m_socket.error()), m_socket.errorString());
    if (m_socket.localAddress().protocol() == QAbstractSocket::IPv4Protocol)
        WriteLog(FeedSource, QStringLiteral("No IPv6 On This Machine - Feed Taken From IPv4 Senders Only"));
}

void FeedIntake::stop()
{
    m_socket.close();
}

void FeedIntake::readDatagrams()
{
    while (isActive() && m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        receive(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void FeedIntake::receive(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    if (allowedSenders().allows(sender))
        accept(datagram, sender, senderPort);
    else
        noteRefused(sender);
}

// Read again whenever the setting's text changes; an entry that allows nothing is named once.
const FeedSenderList &FeedIntake::allowedSenders()
{
    if (m_allowedSendersRead && m_allowedSenders.text() == m_settings.FeedSenders)
        return m_allowedSenders;
    m_allowedSenders = FeedSenderList(m_settings.FeedSenders);
    m_allowedSendersRead = true;
    for (const QString &entry : m_allowedSenders.unreadable())
        WriteLog(FeedSource, ServerValue::FeedSenders + QStringLiteral(" Entry Not Understood - ") + entry);
    return m_allowedSenders;
}

// The operator learns why a feed from another machine shows no data, and how to allow it,
// without a flood of lines from a sender that keeps trying.
void FeedIntake::noteRefused(const QHostAddress &sender)
{
    const QDateTime now = Clock::current().now();
    if (m_lastRefusalLogged.isValid() && now >= m_lastRefusalLogged
        && m_lastRefusalLogged.secsTo(now) < RefusalLogSeconds)
        return;
    m_lastRefusalLogged = now;
    WriteLog(FeedSource, QStringLiteral("Feed From %1 Refused - Add It To %2 In %3")
                             .arg(peerAddressText(sender), ServerValue::FeedSenders, ServerKeys::Settings));
}

void FeedIntake::setPacketSource(const QString &letter)
{
    if (m_packetSource == letter)
        return;
    m_packetSource = letter;
    emit packetSourceChanged(letter);
}

void FeedIntake::setLockedSource(const QString &letter)
{
    if (m_lockedSource == letter)
        return;
    m_lockedSource = letter;
    emit lockedSourceChanged(letter);
}

void FeedIntake::setFeedQuality(int quality)
{
    if (m_feedQuality == quality)
        return;
    m_feedQuality = quality;
    emit feedQualityChanged(quality);
}

// Clients find packets by their fixed size, so anything but a whole packet would break
// every client's stream. Only the feeding program itself may end its feed: another local
// program's end-of-feed would otherwise hand the feed to whoever sends next.
void FeedIntake::accept(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    if (FeedDatagram::isEndOfFeed(datagram)) {
        if (sender == m_lockHolder && senderPort == m_lockHolderPort)
            setLockedSource({});
        return;
    }
    const std::optional<FeedDatagram::Datagram> parsed = FeedDatagram::parse(datagram);
    if (!parsed)
        return;
    setPacketSource(QString(QLatin1Char(parsed->source)));
    if (m_lockedSource.isEmpty()) {
        setLockedSource(m_packetSource);
        WriteLog(QStringLiteral("Engine"), QStringLiteral("Receiving Data From Source - ") + m_packetSource);
    }
    if (m_packetSource != m_lockedSource)
        return;
    m_lockHolder = sender;
    m_lockHolderPort = senderPort;
    queuePacket(*parsed);
}

void FeedIntake::queuePacket(const FeedDatagram::Datagram &datagram)
{
    if (m_queue.size() < PendingCapacity)
        m_queue.enqueue(datagram.packet);
    else
        ++m_droppedPackets;
    const QString caption = sourceCaption(m_packetSource);
    if (!caption.isEmpty())
        m_labels.setText(ServerLabels::lblStatus, caption);
    // A server fed by the retransmission engine reports itself private.
    if (m_packetSource == QStringLiteral("R") && m_settings.Public) {
        m_settings.Public = false;
        m_labels.setText(ServerLabels::lblServerType, m_settings.serverType());
    }
    m_dataSourceDetected = true;
    m_noDataTicks = 0;
    setFeedQuality(100 - datagram.lossPercent);
    checkSequence(datagram.sequence);
}

// A gap or a repeat is only logged. The first datagram and every number 1 start a run,
// so the wrap after 60 and a restarted sender are not errors.
void FeedIntake::checkSequence(int sequence)
{
    if (m_lastSequence != 0 && sequence != 1 && sequence != m_lastSequence + 1)
        WriteLog(FeedSource,
                 QStringLiteral("Sequence Error - Last: %1 Received: %2").arg(m_lastSequence).arg(sequence));
    m_lastSequence = sequence;
}

qint64 FeedIntake::takeDroppedPackets()
{
    return std::exchange(m_droppedPackets, 0);
}

void FeedIntake::countQuietInterval()
{
    if (++m_noDataTicks <= SilentAfterChecks)
        return;
    m_noDataTicks = SilentAfterChecks;
    m_dataSourceDetected = false;
    setLockedSource({});
}

} // namespace quellmark::pellador
