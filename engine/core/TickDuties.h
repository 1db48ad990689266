#pragma once

// Duties of the main timer that belong to other parts of the engine: the Morse
// identification, the scheduled copies and the block compression. The tick calls them
// at their moments; until those parts are in place each does nothing.
class TickDuties
{
public:
    virtual ~TickDuties() = default;

    virtual void identifyStation() {}
    virtual void processSchedule() {}
    virtual void compressBlock() {}
};
