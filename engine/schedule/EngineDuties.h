#pragma once

#include "TickDuties.h"

class Schedule;

// The duties the engine's main timer hands to the schedule and identification.
class EngineDuties : public TickDuties
{
public:
    explicit EngineDuties(Schedule &schedule);

    void processSchedule() override;

private:
    Schedule &m_schedule;
};
