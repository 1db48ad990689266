#include "EngineDuties.h"

#include "StationIdentification.h"

EngineDuties::EngineDuties(StationIdentification &identification)
    : m_identification(identification)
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
