/*
 * Adapts the TickDuties calls to the engine's objects: each override forwards directly to the
 * schedule, the station identification or the block compression. These are held by reference and
 * must outlive this object. No call adds checks or an order of its own; the caller decides when
 * each one runs.
 */
#include "engine/schedule/EngineDuties.h"

#include "engine/queues/BlockCompression.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/StationIdentification.h"

namespace quellmark::kestrova {

EngineDuties::EngineDuties(Schedule &schedule, StationIdentification &identification,
                           BlockCompression &blockCompression)
    : m_schedule(schedule)
    , m_identification(identification)
    , m_blockCompression(blockCompression)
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

void EngineDuties::compressBlock()
{
    m_blockCompression.checkBlock();
}

} // namespace quellmark::kestrova
