#pragma once

#include "TickDuties.h"

class StationIdentification;

// The engine's own duties of the main timer.
class EngineDuties : public TickDuties
{
public:
    explicit EngineDuties(StationIdentification &identification);

    void identifyStation() override;
    bool isIdentifying() const override;

private:
    StationIdentification &m_identification;
};
