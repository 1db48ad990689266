#include "EngineDuties.h"

#include "Schedule.h"

EngineDuties::EngineDuties(Schedule &schedule)
    : m_schedule(schedule)
{
}

void EngineDuties::processSchedule()
{
    m_schedule.ProcessSchedule();
}
