#include "EngineStatus.h"

#include "Clock.h"
#include "Engine.h"
#include "IdentificationCountdown.h"
#include "FeedSender.h"
#include "MainTick.h"
#include "MetricsText.h"
#include "QueueState.h"
#include "SettingNames.h"
#include "TransmitPort.h"
#include "TransmitStatistics.h"

#include <QJsonArray>

namespace {

QJsonValue sendingJson(const QueueState::Sending &sending)
{
    if (sending.file.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{{"file", sending.file}, {"block", sending.block}, {"totalBlocks", sending.totalBlocks}};
}

QJsonObject transmitCycleJson(const MainTick::TransmitCycle &cycle)
{
    return {{"phase", cycle.phase},
            {"secondsLeft", cycle.secondsLeft ? QJsonValue(*cycle.secondsLeft) : QJsonValue(QJsonValue::Null)}};
}

} // namespace

QJsonObject EngineStatus::status() const
{
    const QueueState &queues = m_engine.queues();
    const TransmitStatistics &statistics = m_engine.statistics();
    const TransmitPort &port = m_engine.transmitPort();
    QJsonArray queueList;
    QJsonValue sending = QJsonValue::Null;
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        const QJsonValue queueSending = sendingJson(queues.sending(index));
        if (sending.isNull() && !queueSending.isNull()) {
            QJsonObject withPriority = queueSending.toObject();
            withPriority.insert("priority", index + 1);
            sending = withPriority;
        }
        queueList.append(QJsonObject{{"priority", index + 1},
                                     {"files", int(queues.entries(index).size())},
                                     {"filesSentToday", statistics.FilesSent[size_t(index)]},
                                     {"maxLengthToday", statistics.MaxCount[size_t(index)]},
                                     {"sending", queueSending}});
    }
    return QJsonObject{
        {"program", Engine::title()},
        {"queues", queueList},
        {"sending", sending},
        {"filesSentToday", statistics.filesSentTotal()},
        {"bytesSentToday", statistics.BytesSent},
        {"fillsSentToday", statistics.FillsSent},
        {"throughputBitsPerSecond", statistics.throughputBitsPerSecond()},
        {"compressionRatio", double(statistics.compressionRatio())},
        {"port",
         QJsonObject{{"open", port.ComPortOpen()},
                     {"keyed", port.ComPortOpen() && port.port().requestToSend()},
                     {"reopening", port.isReopening()},
                     {"paused", m_engine.isPausing()}}},
        {"transmitCycle", transmitCycleJson(m_engine.mainTick().transmitCycle(Clock::current().now()))},
        {"packetHost", m_engine.config().PacketHost},
        {"feedSequence", m_engine.mainTick().feedSequence()},
        {"feedDatagramsSent", m_engine.feed().datagramsSent()},
        {"minutesToIdentification", m_engine.identificationCountdown().minutesLeft()},
    };
}

QByteArray EngineStatus::metrics() const
{
    using Type = MetricsText::Type;
    const QJsonObject figures = status();
    const QJsonObject port = figures["port"].toObject();
    MetricsText text;
    text.family("kestrova_queue_files", Type::Gauge, "Files waiting in each priority queue.");
    for (const QJsonValue &queue : figures["queues"].toArray())
        text.sample("kestrova_queue_files", queue["files"].toDouble(), {{"priority", QString::number(queue["priority"].toInt())}});
    text.family("kestrova_files_sent_today", Type::Gauge, "Files started since midnight, per priority.");
    for (const QJsonValue &queue : figures["queues"].toArray())
        text.sample("kestrova_files_sent_today", queue["filesSentToday"].toDouble(),
                    {{"priority", QString::number(queue["priority"].toInt())}});
    text.single("kestrova_bytes_sent_today", Type::Gauge, "Packet bytes handed to the serial port since midnight.",
                figures["bytesSentToday"].toDouble());
    text.single("kestrova_feed_datagrams_sent_total", Type::Counter, "Feed datagrams sent since start-up.",
                figures["feedDatagramsSent"].toDouble());
    text.single("kestrova_fills_sent_today", Type::Gauge, "Fill files inserted since midnight.",
                figures["fillsSentToday"].toDouble());
    text.single("kestrova_throughput_bits_per_second", Type::Gauge,
                "Data rate times the compression ratio.", figures["throughputBitsPerSecond"].toDouble());
    text.single("kestrova_compression_ratio", Type::Gauge, "Uncompressed to compressed bytes of the queued files.",
                figures["compressionRatio"].toDouble());
    text.single("kestrova_port_open", Type::Gauge, "1 while the transmit port is open.", port["open"].toBool());
    text.single("kestrova_port_keyed", Type::Gauge, "1 while the transmitter is keyed.", port["keyed"].toBool());
    text.single("kestrova_transmit_paused", Type::Gauge, "1 during the transmit time limit's pause.",
                port["paused"].toBool());
    if (!figures["transmitCycle"]["secondsLeft"].isNull())
        text.single("kestrova_transmit_cycle_seconds_left", Type::Gauge,
                    "Seconds to the transmit time limit's next pause or resumption.",
                    figures["transmitCycle"]["secondsLeft"].toDouble());
    text.single("kestrova_feed_sequence", Type::Gauge, "Sequence number of the last feed datagram (1 to 60).",
                figures["feedSequence"].toDouble());
    text.single("kestrova_identification_due_minutes", Type::Gauge, "Minutes to the next Morse identification.",
                figures["minutesToIdentification"].toDouble());
    return text.text();
}
