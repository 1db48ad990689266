#pragma once

#include "FileUtilities.h"
#include "PacketHandover.h"

#include <QString>

#include <functional>

class EngineSettings;
class QueueState;

// Chooses what goes out next: the highest priority with a file to send gets the next
// block, a higher priority interrupts a lower one between blocks, and the fill file is
// inserted when nothing waits.
class PrioritySending
{
public:
    // Builds the packet of handover.CurrentBlock of handover.CurrentFile into
    // PendingPacket and sets TotalBlocks.
    using MakePacketHook = std::function<void(PacketHandover &)>;
    // Bytes still waiting in the serial port's output buffer.
    using OutputCount = std::function<qint64()>;

    PrioritySending(const EngineSettings &settings, QueueState &queues, PacketHandover &handover,
                    MakePacketHook makePacket, OutputCount outputCount);

    // Once per tick: builds at most one packet into the hand-over.
    void CheckPriorityLists();

private:
    bool startFile(int index);
    bool moveToSent(const QString &name);
    void logStart(int index, const QString &name);
    void nextBlock(int index);
    void finishFile(int index);
    void insertFill();

    const EngineSettings &m_settings;
    QueueState &m_queues;
    PacketHandover &m_handover;
    MakePacketHook m_makePacket;
    OutputCount m_outputCount;
    CopyRetries m_sentCopyRetries;
    CopyRetries m_fillCopyRetries;
};
