#pragma once

#include "common/status/StatusSource.h"

namespace quellmark::kestrova {

class Engine;

// The engine's status page figures, read from the state owners its main window renders:
// the queues and what is on air, the statistics, the transmit port and its time limit, the
// main timer and the live settings.
class EngineStatus : public StatusSource
{
public:
    explicit EngineStatus(Engine &engine) : m_engine(engine) {}

    QJsonObject status() const override;
    // The systemd status line: what keeps the port from transmitting, what is on the line
    // and the throughput.
    QString summary() const;
    QByteArray metrics() const override;
    QString pageResource() const override { return QStringLiteral(":/status/kestrova.html"); }

private:
    Engine &m_engine;
};

} // namespace quellmark::kestrova
