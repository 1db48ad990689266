#pragma once

#include "PacketBlock.h"

#include <QByteArray>

#include <optional>

struct EngineConfig;
class LabelBoard;

// Packs block CurrentBlock of CurrentFile, sets TotalBlocks and shows the name and block
// numbers on the main window's labels. No packet past the last block; a file that is
// gone or cannot be read is logged or reported and gives no packet.
std::optional<QByteArray> MakePacket(PacketBlock &block, const EngineConfig &settings, LabelBoard &mainLabels);
