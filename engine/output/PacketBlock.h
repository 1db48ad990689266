#pragma once

#include <QByteArray>
#include <QString>

// One block on its way from the queue selection, through the packet builder, to the
// main timer's send.
struct PacketHandover
{
    QString CurrentFile;      // full path of the file being sent (in KvSent)
    qint32 CurrentBlock = 0;  // 1-based block to pack
    qint32 TotalBlocks = 0;   // blocks of the file, 0 after a failure before the count
    QByteArray PendingPacket; // the packet to send, empty when none
};
