#pragma once

namespace quellmark::kestrova {

// Duties of the main timer that belong to other parts of the engine: the Morse
// identification, the scheduled copies and the block compression. The tick calls them
// at their moments; until those parts are in place each does nothing.
class TickDuties
{
public:
    virtual ~TickDuties() = default;

    virtual void identifyStation() {}
    // True while the identification that identifyStation() started is still going on; the
    // tick that started it ends early and its remaining steps run in the first tick after.
    virtual bool isIdentifying() const { return false; }
    virtual void processSchedule() {}
    // A check for block compression (seconds 0, 15, 30 and 45): refresh the list of the
    // files waiting for it and compress a block when enough wait.
    virtual void compressBlock() {}
};

} // namespace quellmark::kestrova
