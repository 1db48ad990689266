#pragma once

#include "PacketHandover.h"

class EngineSettings;
class LabelBoard;

// Packs block CurrentBlock of CurrentFile into PendingPacket and sets TotalBlocks; shows
// the name and block numbers on the main window's labels. A file that is gone or cannot
// be read is logged or reported, and PendingPacket keeps its value.
void MakePacket(PacketHandover &handover, const EngineSettings &settings, LabelBoard &mainLabels);
