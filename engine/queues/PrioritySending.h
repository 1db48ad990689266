#pragma once

#include "engine/queues/FileUtilities.h"
#include "engine/output/PacketBlock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quellmark::kestrova {

struct EngineConfig;
class QueueState;
class TransmitStatistics;

// Chooses what goes out next: the highest priority with a file to send gets the next
// block, a higher priority interrupts a lower one between blocks, and the fill file is
// inserted when nothing waits.
class PrioritySending
{
public:
    // Packs block.CurrentBlock of block.CurrentFile and sets block.TotalBlocks and
    // block.HeaderName.
    using MakePacketHook = std::function<std::optional<QByteArray>(PacketBlock &)>;
    // Bytes still waiting in the serial port's output buffer.
    using OutputCount = std::function<qint64()>;

    PrioritySending(const EngineConfig &settings, QueueState &queues, TransmitStatistics &statistics,
                    MakePacketHook makePacket, OutputCount outputCount);

    // Once per tick: the packet of the next block, if one is due. Nothing is chosen while
    // the previous packet has not been handed on (packetWaiting) or the port is busy.
    std::optional<QByteArray> CheckPriorityLists(bool packetWaiting = false);

private:
    bool startFile(int index);
    QString nameInSent(int index, const QString &name) const;
    bool moveToSent(const QString &name, const QString &sentName);
    void logStart(int index, const QString &name);
    std::optional<QByteArray> nextBlock(int index);
    void finishFile(int index);
    void insertFill();

    const EngineConfig &m_settings;
    QueueState &m_queues;
    TransmitStatistics &m_statistics;
    MakePacketHook m_makePacket;
    OutputCount m_outputCount;
    CopyRetries m_sentCopyRetries;
    CopyRetries m_fillCopyRetries;
};

} // namespace quellmark::kestrova
