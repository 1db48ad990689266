#pragma once

#include <QString>

namespace quellmark::kestrova {

// The block the queue selection asks the packet builder for, and the block total the
// builder finds.
struct PacketBlock
{
    QString CurrentFile;     // full path of the file being sent (in KvSent)
    qint32 CurrentBlock = 0; // 1-based block to pack
    qint32 TotalBlocks = 0;  // blocks of the file, 0 after a failure before the count
    QString HeaderName;      // the file's name as the packet header carries it
};

} // namespace quellmark::kestrova
