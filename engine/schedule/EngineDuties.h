#pragma once

#include "engine/schedule/TickDuties.h"

namespace quellmark::kestrova {

class BlockCompression;
class Schedule;
class StationIdentification;

// The duties the engine's main timer hands to the schedule, the identification and the
// block compression.
class EngineDuties : public TickDuties
{
public:
    EngineDuties(Schedule &schedule, StationIdentification &identification, BlockCompression &blockCompression);

    void identifyStation() override;
    bool isIdentifying() const override;
    void processSchedule() override;
    void compressBlock() override;

private:
    Schedule &m_schedule;
    StationIdentification &m_identification;
    BlockCompression &m_blockCompression;
};

} // namespace quellmark::kestrova
