/*
 * Drives the receive side: bytes go to the decoder, good blocks go to the assembly, and finished
 * products pass the duplicate check on their way to the writer. Counts and the loss figure follow
 * each frame.
 */
#include "ingest/receive/Receiver.h"

namespace quellmark::ingest {

namespace {

const QString Source = QStringLiteral("Receive");

} // namespace

Receiver::Receiver(const ReceiveSettings &settings, ReceiveLog log, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_assembly(settings.assembly, log, [this](const AssembledProduct &product) { finish(product); })
    , m_recent(settings.duplicateWindowMs)
    , m_writer(settings.ingestPath, settings.spoolPath, log, [this](const QString &path) {
        ++m_counts.productsWritten;
        emit productWritten(path);
    })
{
}

void Receiver::feed(const QByteArray &bytes)
{
    m_counts.bytesReceived += bytes.size();
    const QList<DecodedFrame> frames = m_decoder.feed(bytes);
    for (const DecodedFrame &frame : frames) {
        // Every frame, good or damaged, enters the loss figure, so the percent is damaged frames
        // among all frames.
        m_loss.add(!frame.packet);
        if (!frame.packet) {
            ++m_counts.damagedPackets;
            m_log(Source, frame.damage);
            continue;
        }
        ++m_counts.goodPackets;
        // Listeners get the block before the assembly sees it.
        emit packetReceived(*frame.packet);
        m_assembly.add(*frame.packet);
    }
}

void Receiver::finish(const AssembledProduct &product)
{
    // A repeat is counted as a duplicate and not noted again, so the window runs from the first
    // time the product was noted.
    if (m_recent.seen(product)) {
        ++m_counts.duplicates;
        return;
    }
    m_recent.note(product);
    m_writer.write(product);
}

} // namespace quellmark::ingest
