#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringListModel>

namespace quellmark::kestrova {

struct EngineConfig;
class QueueState;
class TransmitStatistics;

// Packs the files gathered in the block-compression directory KvPri11 into one archive,
// sent at the block priority's queue. The main timer checks every 15 seconds.
class BlockCompression
{
public:
    BlockCompression(const EngineConfig &settings, QueueState &queues, TransmitStatistics &statistics);

    // One check of the main timer: refreshes CompressList and, when at least CompFiles
    // files are listed, compresses a block.
    void checkBlock();

    // The files in KvPri11 as of the last refresh, by name; the model is what the settings
    // dialog shows under "Awaiting Compression".
    QStringList CompressList() const { return m_compressList.stringList(); }
    QAbstractItemModel &compressListModel() { return m_compressList; }
    void refreshCompressList();

    // Packs exactly the listed files into "Comp" + HHMM + ".ZIP", appends it to the block
    // priority's queue and deletes the packed files. An archive that cannot be written or
    // read back is logged and the files wait for the next check.
    void CompressBlock();

    static QString archiveName(const QDateTime &minute);

private:
    QDateTime freeArchiveMinute() const;
    int blockQueueIndex() const;

    const EngineConfig &m_settings;
    QueueState &m_queues;
    TransmitStatistics &m_statistics;
    QStringListModel m_compressList;
    // The minute whose name the last block took.
    QDateTime m_lastMinute;
};

} // namespace quellmark::kestrova
