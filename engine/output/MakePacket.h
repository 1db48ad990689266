#pragma once

#include "engine/output/PacketBlock.h"

#include <QByteArray>

#include <optional>

namespace quellmark::kestrova {

struct EngineConfig;

// Packs block CurrentBlock of CurrentFile and sets TotalBlocks and the header's name. No
// packet past the last block; a file that is gone or cannot be read is logged or
// reported and gives no packet.
std::optional<QByteArray> MakePacket(PacketBlock &block, const EngineConfig &settings);

} // namespace quellmark::kestrova
