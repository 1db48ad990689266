#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

namespace quellmark { class LabelBoard; }

namespace quellmark::kestrova {

struct EngineConfig;
class QueueState;

// What the engine has sent since midnight and how well compression pays, shown on the
// main window's statistics labels and written to the log every six hours. Per-priority
// arrays are indexed 0 to 9 for priorities 1 to 10.
class TransmitStatistics
{
public:
    static constexpr int PriorityCount = 10;

    // The counts since midnight.
    struct Today
    {
        std::array<qint32, PriorityCount> filesSent = {}; // files started
        std::array<qint32, PriorityCount> maxCount = {};  // longest queue seen at a file's start
        qint32 fillsSent = 0;                             // fill insertions
        qint64 bytesSent = 0;                             // packet bytes handed to the serial port
    };

    // The counts are of the current clock's day.
    TransmitStatistics(const EngineConfig &settings, LabelBoard &mainLabels);

    const Today &today() const { return m_today; }
    // The day's counts start again from nothing.
    void startDay() { m_today = {}; }
    // Once the date has moved on from the day counted: the day's counts and the bytes
    // behind the compression ratio start again, the ratio itself stays until the next
    // archive.
    void rollOverIfNewDay(const QDateTime &now);

    void fileStarted(int index, qsizetype queueLength);
    // A queue of queueLength files counts towards the longest of the day.
    void queueLengthSeen(int index, qsizetype queueLength);
    // Start-up: each file whose sending goes on from before the restart counts as started.
    void countResumed(const QueueState &queues);
    void fillInserted() { ++m_today.fillsSent; }
    void packetSent(qint64 bytes) { m_today.bytesSent += bytes; }
    qint32 filesSentTotal() const;

    // An archive made of uncompressed bytes that took compressed bytes.
    void countCompression(qint64 uncompressed, qint64 compressed);
    float compressionRatio() const { return m_compressionRatio; }
    // The bits per second the data rate carries once compression is counted in.
    qint64 throughputBitsPerSecond() const;
    qint64 uncompressedBytes() const { return m_uncompressedBytes; }
    qint64 compressedBytes() const { return m_compressedBytes; }

    // Start-up: the ratio starts again at 1:1.
    void showStartUp();
    // Every tick: ratio, data rate and throughput.
    void show();
    void showFilesSent();
    // The six-hourly lines.
    void logDaily() const;

    // "Throughput = " + bits per second + " BPS".
    QString throughputText() const;

private:
    void showThroughput();

    const EngineConfig &m_settings;
    LabelBoard &m_labels;
    Today m_today;
    QDate m_day;
    float m_compressionRatio = 1.0f;
    qint64 m_uncompressedBytes = 0;
    qint64 m_compressedBytes = 0;
};

} // namespace quellmark::kestrova
