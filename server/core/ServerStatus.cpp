#include "ServerStatus.h"

#include "HostLinkState.h"
#include "MetricsText.h"
#include "PelladorServer.h"

#include <QJsonArray>

namespace {

// A lstClients line, "001 - 192.0.2.7 identity detail", as its parts.
QJsonObject clientJson(const QString &line)
{
    const qsizetype addressAt = line.indexOf(QStringLiteral(" - "));
    const QString rest = line.mid(addressAt + 3);
    const qsizetype identityAt = rest.indexOf(QLatin1Char(' '));
    return {{"id", line.left(addressAt).toInt()},
            {"address", rest.left(identityAt)},
            {"identification", identityAt < 0 ? QString() : rest.mid(identityAt + 1)}};
}

} // namespace

QJsonObject ServerStatus::status() const
{
    FeedIntake &feed = m_server.feed();
    ClientSessions &clients = m_server.clients();
    QJsonArray identified;
    for (const QString &line : clients.clientList().stringList())
        identified.append(clientJson(line));
    return QJsonObject{
        {"program", QStringLiteral("Pellador")},
        {"feed",
         QJsonObject{{"source", feed.PacketSource()},
                     {"lockedSource", feed.lockedSource()},
                     {"locked", !feed.lockedSource().isEmpty()},
                     {"detected", feed.dataSourceDetected()},
                     {"quality", feed.feedQuality()},
                     {"lastSequence", feed.LastSequence()}}},
        {"packetsServed", qint64(m_server.loop().packetsServed())},
        {"pending", int(m_server.queue().size())},
        {"clientsConnected", clients.listener().connectionCount()},
        {"maxClients", m_server.settings().MaxUsers},
        {"clients", identified},
        {"servers", QJsonArray::fromStringList(m_server.lists().servers())},
        {"satelliteServers", QJsonArray::fromStringList(m_server.lists().satelliteServers())},
        {"hostMasterOnline", m_server.hostMaster().state() == HostLinkState::Online},
    };
}

QByteArray ServerStatus::metrics() const
{
    using Type = MetricsText::Type;
    const QJsonObject figures = status();
    const QJsonObject feed = figures["feed"].toObject();
    MetricsText text;
    text.single("pellador_feed_locked", Type::Gauge, "1 while the feed intake is locked onto a source.",
                feed["locked"].toBool());
    text.single("pellador_feed_quality_percent", Type::Gauge, "Feed data quality.", feed["quality"].toDouble());
    text.single("pellador_packets_served_total", Type::Counter, "Packets sent to the clients since start-up.",
                figures["packetsServed"].toDouble());
    text.single("pellador_pending_packets", Type::Gauge, "Packets received and not yet served.",
                figures["pending"].toDouble());
    text.single("pellador_clients_connected", Type::Gauge, "Client connections open.",
                figures["clientsConnected"].toDouble());
    text.single("pellador_clients_identified", Type::Gauge, "Connected clients that have identified.",
                figures["clients"].toArray().size());
    text.single("pellador_clients_max", Type::Gauge, "Clients allowed at once.", figures["maxClients"].toDouble());
    text.single("pellador_server_list_entries", Type::Gauge, "Entries of the server list.",
                figures["servers"].toArray().size());
    text.single("pellador_host_master_online", Type::Gauge, "1 while the host-master link is up.",
                figures["hostMasterOnline"].toBool());
    return text.text();
}
