#include "ingest/receive/IngestRun.h"

#include <QDir>
#include <QFileInfo>

namespace quellmark::ingest {

IngestRun::IngestRun(const IngestSettings &settings, char source, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_receiver((QDir().mkpath(settings.receive.spoolPath), settings.receive))
    , m_feed(source)
{
    connect(&m_receiver, &Receiver::productWritten, this, [this](const QString &path) {
        m_written.note(QFileInfo(path).fileName());
        emit changed();
    });
    // Every good packet, in the order it came in; the loss digits say how much of the stream
    // was damaged lately.
    connect(&m_receiver, &Receiver::packetReceived, this,
            [this](const ReceivedPacket &packet) { m_feed.send(packet, m_receiver.lossPercent()); });
    m_receiver.resumeSpool();
    if (settings.PacketHost)
        m_feed.start(settings.UdpAddress, settings.UdpPort);
}

void IngestRun::feed(const QByteArray &bytes)
{
    m_receiver.feed(bytes);
    emit changed();
}

void IngestRun::finish()
{
    m_feed.finish();
    m_receiver.keepWaiting();
}

} // namespace quellmark::ingest
