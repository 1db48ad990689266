#include "ingest/drumlake/DrumlakeStatus.h"

#include "common/status/MetricsText.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"
#include "ingest/receive/Receiver.h"

#include <QJsonArray>

namespace quellmark::drumlake {

namespace {

// With its offset, so that a browser in another time zone reads the same instant.
QString instantText(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

QJsonObject DrumlakeStatus::status() const
{
    const ReceivePort &port = m_program.port();
    const ingest::Receiver &receiver = m_program.receiver();
    const ingest::Receiver::Counts counts = receiver.counts();
    QJsonArray assembly;
    for (const ingest::ProductAssembly::Progress &product : receiver.inAssembly())
        assembly.append(QJsonObject{{"name", product.name}, {"blocksIn", product.blocksIn},
                                    {"blockTotal", product.blockTotal}});
    QJsonArray last;
    for (const WrittenProducts::Entry &entry : m_program.written().last())
        last.append(QJsonObject{{"name", entry.name}, {"writtenAt", instantText(entry.writtenAt)}});
    const DrumlakeSettings &settings = m_program.settings();
    return QJsonObject{
        {"program", DrumlakeProgram::title()},
        {"line",
         QJsonObject{{"port", port.portNumber()},
                     {"device", port.device()},
                     {"baud", port.baud()},
                     {"open", port.isOpen()},
                     {"trouble", port.trouble()}}},
        {"ingestPath", settings.receive.ingestPath},
        {"bytesReceived", counts.bytesReceived},
        {"goodPackets", counts.goodPackets},
        {"damagedPackets", counts.damagedPackets},
        {"lossPercent", receiver.lossPercent()},
        {"productsWritten", counts.productsWritten},
        {"productsWrittenToday", m_program.written().today()},
        {"duplicates", counts.duplicates},
        {"productsWaiting", qint64(receiver.productsWaiting())},
        {"inAssembly", assembly},
        {"lastProducts", last},
        {"feed",
         QJsonObject{{"packetHost", settings.PacketHost},
                     {"address", settings.UdpAddress},
                     {"port", settings.UdpPort},
                     {"datagramsSent", m_program.feed().datagramsSent()}}},
    };
}

QByteArray DrumlakeStatus::metrics() const
{
    using Type = MetricsText::Type;
    const ingest::Receiver &receiver = m_program.receiver();
    const ingest::Receiver::Counts counts = receiver.counts();
    MetricsText text;
    text.single("drumlake_line_open", Type::Gauge, "1 while the serial line is open.", m_program.port().isOpen());
    text.single("drumlake_bytes_received_total", Type::Counter, "Bytes read from the serial line since start-up.",
                double(counts.bytesReceived));
    text.single("drumlake_good_packets_total", Type::Counter, "Good packets received since start-up.",
                double(counts.goodPackets));
    text.single("drumlake_damaged_packets_total", Type::Counter, "Damaged packets received since start-up.",
                double(counts.damagedPackets));
    text.single("drumlake_loss_percent", Type::Gauge, "Damaged packets among the last 100 frames.",
                receiver.lossPercent());
    text.single("drumlake_products_written_total", Type::Counter,
                "Products written into the ingest directory since start-up.", double(counts.productsWritten));
    text.single("drumlake_duplicate_products_total", Type::Counter, "Products received again and not written.",
                double(counts.duplicates));
    text.single("drumlake_products_waiting", Type::Gauge, "Products waiting for the ingest directory.",
                double(receiver.productsWaiting()));
    text.single("drumlake_feed_datagrams_total", Type::Counter, "Feed datagrams sent to the server.",
                double(m_program.feed().datagramsSent()));
    return text.text();
}

} // namespace quellmark::drumlake
