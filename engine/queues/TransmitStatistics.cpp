/*
 * Counts the day's started files, fills, packet bytes and longest queues, plus the archive bytes
 * behind the compression ratio. It writes these to the main window's labels and to the log.
 * Callers report each event and pass the time to rollOverIfNewDay. That call resets the daily
 * counts and byte totals but keeps the ratio. Throughput is derived from the ratio and the port's
 * baud rate whenever it is shown or logged.
 */
#include "engine/queues/TransmitStatistics.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/config/EngineConfig.h"
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"
#include "engine/queues/QueueState.h"
#include "common/TextValues.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quellmark::kestrova {

TransmitStatistics::TransmitStatistics(const EngineConfig &settings, LabelBoard &mainLabels)
    : m_settings(settings)
    , m_labels(mainLabels)
    , m_day(Clock::current().now().date())
{
}

void TransmitStatistics::fileStarted(int index, qsizetype queueLength)
{
    // A file start also offers its queue length for the day's longest.
    ++m_today.filesSent[size_t(index)];
    queueLengthSeen(index, queueLength);
}

void TransmitStatistics::queueLengthSeen(int index, qsizetype queueLength)
{
    qint32 &longest = m_today.maxCount[size_t(index)];
    longest = std::max(longest, qint32(queueLength));
}

void TransmitStatistics::countResumed(const QueueState &queues)
{
    for (int index = 0; index < PriorityCount; ++index) {
        // A queue that is not idle has a file in progress. That file counts as started once, with
        // the queue's entry count as its length, and the new total is then shown.
        if (!queues.isIdle(index))
            fileStarted(index, queues.entries(index).size());
    }
    showFilesSent();
}

qint32 TransmitStatistics::filesSentTotal() const
{
    return std::accumulate(m_today.filesSent.cbegin(), m_today.filesSent.cend(), qint32(0));
}

void TransmitStatistics::countCompression(qint64 uncompressed, qint64 compressed)
{
    m_uncompressedBytes += uncompressed;
    m_compressedBytes += compressed;
    // Totals add up over all archives since the last roll-over. While nothing compressed has been
    // counted, the ratio keeps its previous value instead of dividing by zero. Example: 30000
    // bytes into 12000 gives 2.5.
    if (m_compressedBytes > 0)
        m_compressionRatio = float(double(m_uncompressedBytes) / double(m_compressedBytes));
}

void TransmitStatistics::showStartUp()
{
    m_labels.setText(MainLabels::CompressionRatio, QStringLiteral("Compression = 1:1"));
    m_compressionRatio = 1.0f;
    showThroughput();
}

void TransmitStatistics::show()
{
    // A ratio at or below zero leaves the ratio, data rate and throughput labels as they were.
    if (m_compressionRatio <= 0)
        return;
    // Rounded to four decimals: 2.345678 becomes 23456.78, rounds to 23457, and is shown as
    // 2.3457.
    m_labels.setText(MainLabels::CompressionRatio,
                     QStringLiteral("Compression Ratio = ")
                         + TextValues::decimalText(std::round(double(m_compressionRatio) * 10000.0) / 10000.0)
                         + QStringLiteral(":1"));
    m_labels.setText(MainLabels::DataRate,
                     QStringLiteral("Transmitting ") + m_settings.ComBaud + QStringLiteral(" BPS"));
    showThroughput();
}

qint64 TransmitStatistics::throughputBitsPerSecond() const
{
    // The ratio times the port's baud rate, rounded down. A ratio of 2.5 at 9600 gives 24000.
    return qint64(std::floor(double(m_compressionRatio) * m_settings.port.baudRate));
}

QString TransmitStatistics::throughputText() const
{
    return QStringLiteral("Throughput = ") + QString::number(throughputBitsPerSecond()) + QStringLiteral(" BPS");
}

void TransmitStatistics::showThroughput()
{
    m_labels.setText(MainLabels::Throughput, throughputText());
}

void TransmitStatistics::showFilesSent()
{
    m_labels.setText(MainLabels::FilesSent, QString::number(filesSentTotal()));
}

void TransmitStatistics::logDaily() const
{
    const QString source = QStringLiteral("Stats");
    WriteLog(source, throughputText());
    WriteLog(source, QStringLiteral("Fills Sent: ") + QString::number(m_today.fillsSent));
    WriteLog(source, QStringLiteral("Files Sent: ") + QString::number(filesSentTotal()));
    // Priorities are padded to two digits, as in "Priority 01 Maximum Count: 4".
    for (int p = 0; p < PriorityCount; ++p)
        WriteLog(source, QStringLiteral("Priority %1 Maximum Count: %2")
                             .arg(p + 1, 2, 10, QLatin1Char('0'))
                             .arg(m_today.maxCount[size_t(p)]));
}

void TransmitStatistics::rollOverIfNewDay(const QDateTime &now)
{
    if (now.date() == m_day)
        return;
    m_day = now.date();
    // The compression byte totals restart with the day. m_compressionRatio stays as it was until
    // countCompression next changes it.
    m_uncompressedBytes = 0;
    m_compressedBytes = 0;
    startDay();
}

} // namespace quellmark::kestrova
