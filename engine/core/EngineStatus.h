#pragma once

#include "StatusSource.h"

class Engine;

// The engine's status page figures, read from the state owners its main window renders:
// the queues, the statistics, the transmit port, the main timer and the live settings.
class EngineStatus : public StatusSource
{
public:
    explicit EngineStatus(Engine &engine) : m_engine(engine) {}

    QJsonObject status() const override;
    QByteArray metrics() const override;
    QString pageResource() const override { return QStringLiteral(":/status/kestrova.html"); }

private:
    Engine &m_engine;
};
