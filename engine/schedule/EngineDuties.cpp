#include "EngineDuties.h"

#include "Schedule.h"
#include "StationIdentification.h"

EngineDuties::EngineDuties(Schedule &schedule, StationIdentification &identification)
    : m_schedule(schedule)
    , m_identification(identification)
{
}

void EngineDuties::identifyStation()
{
    m_identification.sendIdentification();
}

bool EngineDuties::isIdentifying() const
{
    return m_identification.isSending();
}

void EngineDuties::processSchedule()
{
    m_schedule.ProcessSchedule();
}
