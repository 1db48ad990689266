/*
 * Builds the engine's status page figures by reading the queues, statistics, transmit port, time
 * limit, main tick, feed and identification countdown through the Engine's accessors. status()
 * assembles one JSON object. metrics() takes its values from that object rather than from the
 * engine, so each gauge shows the figure status() reports under the matching key. summary() joins
 * a short line from the port trouble, what is on the line and the throughput. The helpers in the
 * anonymous namespace turn queue and time-limit records into JSON or text, and use null where
 * nothing is active.
 */
#include "engine/core/EngineStatus.h"

#include "common/Clock.h"
#include "engine/core/Engine.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "common/wire/FeedSender.h"
#include "engine/core/MainTick.h"
#include "engine/output/TransmitTimeLimit.h"
#include "engine/output/Transmitter.h"
#include "common/status/MetricsText.h"
#include "engine/queues/OnAirLabels.h"
#include "engine/queues/QueueState.h"
#include "engine/config/SettingNames.h"
#include "engine/output/TransmitPort.h"
#include "engine/queues/TransmitStatistics.h"

#include <QJsonArray>

namespace quellmark::kestrova {

namespace {

QJsonValue sendingJson(const QueueState::Sending &sending)
{
    // A queue with an empty file name counts as not sending. The null lets status() pass over it
    // when it picks the first queue that is sending.
    if (sending.file.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{{"file", sending.file}, {"block", sending.block}, {"totalBlocks", sending.totalBlocks}};
}

QJsonObject transmitCycleJson(const TransmitTimeLimit::Cycle &cycle)
{
    // secondsLeft is optional, and an empty value becomes JSON null; metrics() checks for that
    // null before it emits the seconds-left gauge.
    return {{"phase", cycle.phase},
            {"secondsLeft", cycle.secondsLeft ? QJsonValue(*cycle.secondsLeft) : QJsonValue(QJsonValue::Null)}};
}

QString lineBreakName(LineBreak lineBreak)
{
    // LineBreak::None leaves the switch and returns "none", and so does any value the switch does
    // not list.
    switch (lineBreak) {
    case LineBreak::StationId:
        return QStringLiteral("stationId");
    case LineBreak::Paused:
        return QStringLiteral("paused");
    case LineBreak::None:
        break;
    }
    return QStringLiteral("none");
}

QJsonValue onAirJson(const QueueState::OnAir &onAir)
{
    // A negative queue index with no line break means nothing is on air. A line break with no
    // queue is still reported, with a null priority.
    if (onAir.queue < 0 && onAir.lineBreak == LineBreak::None)
        return QJsonValue::Null;
    // Queue indices start at zero and the page counts priorities from 1, so queue 0 is reported as
    // priority 1.
    return QJsonObject{{"priority", onAir.queue < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(onAir.queue + 1)},
                       {"file", onAir.file},
                       {"block", onAir.block},
                       {"totalBlocks", onAir.total},
                       {"lineBreak", lineBreakName(onAir.lineBreak)}};
}

// What the line carries: the identification, the pause or the block on air.
QString onAirText(const QueueState::OnAir &onAir)
{
    const QString active = OnAirLabels::activeFileText(onAir);
    // The identification, the pause, or a record without a block count shows the label alone.
    // Otherwise block 3 of 12 gives the label followed by ", block 3 of 12".
    if (onAir.lineBreak != LineBreak::None || onAir.total <= 0)
        return active;
    return QStringLiteral("%1, block %2 of %3").arg(active).arg(onAir.block).arg(onAir.total);
}

} // namespace

QString EngineStatus::summary() const
{
    QStringList parts = {m_engine.transmitPort().trouble(), onAirText(m_engine.queues().onAir()),
                         m_engine.statistics().throughputText()};
    // Parts that come back empty, such as the port trouble when there is none, are dropped so the
    // join leaves no stray separators.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

QJsonObject EngineStatus::status() const
{
    const QueueState &queues = m_engine.queues();
    const TransmitStatistics &statistics = m_engine.statistics();
    const TransmitStatistics::Today &today = statistics.today();
    const TransmitPort &port = m_engine.transmitPort();
    QJsonArray queueList;
    QJsonValue sending = QJsonValue::Null;
    // The top-level "sending" takes the first queue in index order that has a file. With indices 1
    // and 3 both sending, it shows index 1's file tagged as priority 2.
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        const QJsonValue queueSending = sendingJson(queues.sending(index));
        if (sending.isNull() && !queueSending.isNull()) {
            QJsonObject withPriority = queueSending.toObject();
            withPriority.insert("priority", index + 1);
            sending = withPriority;
        }
        // The per-queue counts in today's statistics are indexed by the same zero-based queue
        // index as the queues themselves.
        queueList.append(QJsonObject{{"priority", index + 1},
                                     {"files", int(queues.entries(index).size())},
                                     {"filesSentToday", today.filesSent[size_t(index)]},
                                     {"maxLengthToday", today.maxCount[size_t(index)]},
                                     {"sending", queueSending}});
    }
    // All figures are read on each call, so every request gets a fresh snapshot of the engine.
    return QJsonObject{
        {"program", Engine::title()},
        {"queues", queueList},
        {"sending", sending},
        {"onAir", onAirJson(queues.onAir())},
        {"filesSentToday", statistics.filesSentTotal()},
        {"bytesSentToday", today.bytesSent},
        {"fillsSentToday", today.fillsSent},
        {"throughputBitsPerSecond", statistics.throughputBitsPerSecond()},
        {"compressionRatio", double(statistics.compressionRatio())},
        {"port",
         QJsonObject{{"open", port.ComPortOpen()},
                     {"keyed", port.ComPortOpen() && m_engine.transmitter().isKeyed()},
                     {"reopening", port.isReopening()},
                     {"paused", m_engine.isPausing()}}},
        {"portTrouble", port.trouble()},
        {"transmitCycle", transmitCycleJson(m_engine.timeLimit().cycle(Clock::current().now()))},
        {"packetHost", m_engine.config().PacketHost},
        {"feedSequence", m_engine.mainTick().feedSequence()},
        {"feedDatagramsSent", m_engine.feed().datagramsSent()},
        {"minutesToIdentification", m_engine.identificationCountdown().minutesLeft()},
    };
}

QByteArray EngineStatus::metrics() const
{
    using Type = MetricsText::Type;
    // status() is called once here, so every metric in one response comes from the same snapshot.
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
    // When the cycle has no seconds left, the gauge is left out entirely rather than exported as
    // zero.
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

} // namespace quellmark::kestrova
