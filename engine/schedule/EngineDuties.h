#pragma once

#include "TickDuties.h"

class Schedule;
class StationIdentification;

// The duties the engine's main timer hands to the schedule and the identification.
class EngineDuties : public TickDuties
{
public:
    EngineDuties(Schedule &schedule, StationIdentification &identification);

    void identifyStation() override;
    bool isIdentifying() const override;
    void processSchedule() override;

private:
    Schedule &m_schedule;
    StationIdentification &m_identification;
};
