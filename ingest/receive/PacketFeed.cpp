/*
 * Sends each good packet to the server as a datagram through the feed sender, and sends the end of
 * the feed at finish. Each RunTimeError from the sender is caught and logged, so a broken feed
 * does not stop the program.
 */
#include "ingest/receive/PacketFeed.h"

#include "common/ActivityLog.h"
#include "common/RunTimeError.h"
#include "ingest/receive/ReceivedPacket.h"

namespace quellmark::ingest {

namespace {

const QString FeedSource = QStringLiteral("UDPPort");

} // namespace

void PacketFeed::start(const QString &address, quint16 port)
{
    try {
        m_sender.activate(address, port);
    } catch (const RunTimeError &error) {
        WriteLog(FeedSource,
                 QStringLiteral("The packet feed to %1 port %2 cannot start: %3").arg(address).arg(port).arg(error.description));
    }
}

void PacketFeed::send(const ReceivedPacket &packet, int lossPercent)
{
    if (!m_sender.isActive())
        return;
    try {
        m_sender.sendDatagram({m_source, lossPercent, m_sequence, packet.packet});
        // The sequence advances only after a send works, so the next try reuses the same number.
        m_sequence = FeedDatagram::nextSequence(m_sequence);
        m_failing = false;
    } catch (const RunTimeError &error) {
        // Only the first failure of a run is logged; a later success clears the flag.
        if (!std::exchange(m_failing, true))
            WriteLog(FeedSource, QStringLiteral("Packet not sent to the server: ") + error.description);
    }
}

void PacketFeed::finish()
{
    if (!m_sender.isActive())
        return;
    try {
        m_sender.sendEndOfFeed();
    } catch (const RunTimeError &error) {
        WriteLog(FeedSource, QStringLiteral("End of feed not sent to the server: ") + error.description);
    }
    m_sender.deactivate();
}

} // namespace quellmark::ingest
