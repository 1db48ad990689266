/*
 * Turns the receiver's counts, the record of written products, the settings and the feed into
 * three views of the same figures: short display texts, the status JSON and metrics lines. Each
 * call reads its sources again, so every view reflects the moment it was asked for.
 */
#include "ingest/receive/ReceiveFigures.h"

#include "common/status/MetricsText.h"
#include "common/wire/FeedSender.h"
#include "ingest/receive/IngestSettings.h"
#include "ingest/receive/Receiver.h"
#include "ingest/receive/WrittenProducts.h"

#include <QJsonArray>

namespace quellmark::ingest {

namespace {

// With its offset, so that a browser in another time zone reads the same instant.
QString instantText(const QDateTime &time)
{
    // Converts to a fixed offset equal to the time's own, so the ISO text carries it; 14:00 at
    // UTC+2, for example, becomes 14:00+02:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

ReceiveFigures::Texts ReceiveFigures::texts() const
{
    Texts texts;
    // inAssembly lists the most recently fed product first, so the receiving line shows the
    // product whose blocks are arriving now, such as "X 3/7 blocks".
    const QList<ProductAssembly::Progress> assembly = receiver.inAssembly();
    texts.receiving = assembly.isEmpty() ? QStringLiteral("Waiting for packets")
                                         : QStringLiteral("%1 %2/%3 blocks")
                                               .arg(assembly.constFirst().name)
                                               .arg(assembly.constFirst().blocksIn)
                                               .arg(assembly.constFirst().blockTotal);
    texts.today = QString::number(written.today());
    // The damaged count runs since start-up, while the percent covers only the last 100 frames.
    texts.damage = QStringLiteral("%1, loss %2%").arg(receiver.counts().damagedPackets).arg(receiver.lossPercent());
    for (const WrittenProducts::Entry &entry : written.last())
        texts.lastProducts.append(entry.writtenAt.toString(QStringLiteral("HH:mm:ss")) + u' ' + entry.name);
    return texts;
}

void ReceiveFigures::addStatus(QJsonObject &status) const
{
    // The counts are taken once, so the figures in one status agree with each other.
    const Receiver::Counts counts = receiver.counts();
    QJsonArray assembly;
    for (const ProductAssembly::Progress &product : receiver.inAssembly())
        assembly.append(QJsonObject{{"name", product.name}, {"blocksIn", product.blocksIn},
                                    {"blockTotal", product.blockTotal}});
    QJsonArray last;
    for (const WrittenProducts::Entry &entry : written.last())
        last.append(QJsonObject{{"name", entry.name}, {"writtenAt", instantText(entry.writtenAt)}});
    status.insert("ingestPath", settings.receive.ingestPath);
    status.insert("bytesReceived", counts.bytesReceived);
    status.insert("goodPackets", counts.goodPackets);
    status.insert("damagedPackets", counts.damagedPackets);
    status.insert("lossPercent", receiver.lossPercent());
    status.insert("productsWritten", counts.productsWritten);
    status.insert("productsWrittenToday", written.today());
    status.insert("duplicates", counts.duplicates);
    status.insert("productsWaiting", qint64(receiver.productsWaiting()));
    status.insert("inAssembly", assembly);
    status.insert("lastProducts", last);
    // The feed settings are reported as configured, whether or not the feed actually started.
    status.insert("feed", QJsonObject{{"packetHost", settings.PacketHost},
                                      {"address", settings.UdpAddress},
                                      {"port", settings.UdpPort},
                                      {"datagramsSent", feed.datagramsSent()}});
}

void ReceiveFigures::addMetrics(MetricsText &text, const QString &prefix) const
{
    using Type = MetricsText::Type;
    const Receiver::Counts counts = receiver.counts();
    // Counters are totals since start-up and gauges are current levels; each value is passed to
    // the metrics text as a double.
    text.single(prefix + "bytes_received_total", Type::Counter, "Bytes of the packet stream received since start-up.",
                double(counts.bytesReceived));
    text.single(prefix + "good_packets_total", Type::Counter, "Good packets received since start-up.",
                double(counts.goodPackets));
    text.single(prefix + "damaged_packets_total", Type::Counter, "Damaged packets received since start-up.",
                double(counts.damagedPackets));
    text.single(prefix + "loss_percent", Type::Gauge, "Damaged packets among the last 100 frames.",
                receiver.lossPercent());
    text.single(prefix + "products_written_total", Type::Counter,
                "Products written into the ingest directory since start-up.", double(counts.productsWritten));
    text.single(prefix + "duplicate_products_total", Type::Counter, "Products received again and not written.",
                double(counts.duplicates));
    // This is a gauge because it falls again once the ingest directory takes products.
    text.single(prefix + "products_waiting", Type::Gauge, "Products waiting for the ingest directory.",
                double(receiver.productsWaiting()));
    text.single(prefix + "feed_datagrams_total", Type::Counter, "Feed datagrams sent to the server.",
                double(feed.datagramsSent()));
}

} // namespace quellmark::ingest
