/*
 * Builds the status page's JSON from the PelladorServer's feed intake, client sessions, serving
 * loop, pending queue, server lists, host-master session and unopened ports. metrics() calls
 * status() and reads selected figures back out of that JSON into MetricsText lines, so each metric
 * carries the same value as its JSON key. Per-client entries appear only in the JSON.
 */
#include "server/core/ServerStatus.h"

#include "server/hostlink/HostLinkState.h"
#include "common/status/MetricsText.h"
#include "server/core/PelladorServer.h"

#include <QJsonArray>

namespace quellmark::pellador {

namespace {

QJsonObject clientJson(const ClientRecord &client)
{
    // "identified" is the record's verified flag; the count in status() uses the same flag.
    return {{"id", client.connectionId},
            {"address", client.address},
            // With its offset, so that a browser in another time zone reads the same instant.
            {"connectedSince", client.connectedAt.toOffsetFromUtc(client.connectedAt.offsetFromUtc()).toString(Qt::ISODate)},
            {"identified", client.verified},
            {"identity", client.identity},
            {"detail", client.detail}};
}

// What identifies this server to an operator: where it stands, whether the host master lists
// it, and the ports it was set up with.
QJsonObject stationJson(const ServerSettings &settings)
{
    // These are the configured port numbers, not the ports actually open; portsNotOpen in the
    // status shows which of them failed.
    return {{"location", settings.Location},
            {"public", settings.Public},
            {"ports",
             QJsonObject{{"client", settings.TCPPort},
                         {"feed", settings.UdpPort},
                         {"command", settings.CommandPort},
                         {"hostMaster", settings.HostMasterPort}}}};
}

QString hostLinkText(HostLinkState state)
{
    // Any state other than Online reads "Offline".
    return state == HostLinkState::Online ? QStringLiteral("Online") : QStringLiteral("Offline");
}

} // namespace

QJsonObject ServerStatus::status() const
{
    FeedIntake &feed = m_server.feed();
    ClientSessions &clients = m_server.clients();
    QJsonArray connected;
    // Counted in the same loop that fills the array, so it matches the clients listed.
    int identified = 0;
    for (const ClientRecord &client : clients.connectedClients()) {
        connected.append(clientJson(client));
        identified += client.verified ? 1 : 0;
    }
    // clientsConnected comes from the listener's connectionCount, not from the length of the
    // clients array.
    return QJsonObject{
        {"program", QStringLiteral("Pellador")},
        {"station", stationJson(m_server.settings())},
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
        {"clientsIdentified", identified},
        {"maxClients", m_server.settings().MaxUsers},
        {"clients", connected},
        {"servers", QJsonArray::fromStringList(m_server.lists().servers())},
        {"satelliteServers", QJsonArray::fromStringList(m_server.lists().satelliteServers())},
        {"hostMaster", hostLinkText(m_server.hostMaster().state())},
        {"portsNotOpen", QJsonArray::fromStringList(m_server.portsNotOpen())},
    };
}

QByteArray ServerStatus::metrics() const
{
    using Type = MetricsText::Type;
    // One status() call per scrape; the keys read below must match the ones status() writes.
    const QJsonObject figures = status();
    const QJsonObject feed = figures["feed"].toObject();
    MetricsText text;
    // locked is true exactly when lockedSource is non-empty.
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
                figures["clientsIdentified"].toDouble());
    text.single("pellador_clients_max", Type::Gauge, "Clients allowed at once.", figures["maxClients"].toDouble());
    // Counts the servers list only; satellite servers are not counted.
    text.single("pellador_server_list_entries", Type::Gauge, "Entries of the server list.",
                figures["servers"].toArray().size());
    // Compares against the text that hostLinkText writes, so changing that text breaks this gauge.
    text.single("pellador_host_master_online", Type::Gauge, "1 while the host-master link is up.",
                figures["hostMaster"].toString() == QStringLiteral("Online"));
    text.single("pellador_ports_not_open", Type::Gauge, "Ports of the server that could not be opened.",
                figures["portsNotOpen"].toArray().size());
    return text.text();
}

} // namespace quellmark::pellador
