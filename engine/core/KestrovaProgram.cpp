/*
 * Wraps an Engine as a program with a start, a stop and a service status line. start() runs the
 * engine's start-up with the program's window pointer and, only on success, starts the heartbeat
 * timer. stop() shuts the engine down at most once, and the status line comes from the engine's
 * status summary.
 */
#include "engine/core/KestrovaProgram.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineStatus.h"

#include <QCoreApplication>

namespace quellmark::kestrova {

ProgramIdentity KestrovaProgram::identity()
{
    return {Engine::title(),
            QStringLiteral("The EMWIN retransmission engine: ingest directory to serial port and ByteBlaster server feed."),
            "KESTROVA_DIR", QStringLiteral(" The Retransmission Engine Is Already Running"),
            QStringLiteral("The Retransmission Engine cannot start. ")};
}

KestrovaProgram::KestrovaProgram(const QString &programDir, ErrorDisplay *errors, QObject *parent)
    : KestrovaProgram(std::make_unique<Engine>(programDir, errors), parent)
{
}

KestrovaProgram::KestrovaProgram(std::unique_ptr<Engine> engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
    // Only the interval is set here; the heartbeat starts after a successful start-up.
    m_heartbeat.setInterval(HeartbeatMs);
}

KestrovaProgram::~KestrovaProgram()
{
    stop();
}

bool KestrovaProgram::start()
{
    // A failed start-up leaves m_started false, so a later stop() or the destructor does nothing.
    if (!m_engine->start(m_window))
        return false;
    m_started = true;
    m_heartbeat.start();
    return true;
}

void KestrovaProgram::stop()
{
    // requestShutdown() and then the destructor both call stop(); this guard lets the engine shut
    // down only once.
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_heartbeat.stop();
    m_engine->stop(m_window);
}

void KestrovaProgram::requestShutdown()
{
    stop();
    QCoreApplication::quit();
}

QString KestrovaProgram::serviceStatus() const
{
    return m_engine->status().summary();
}

} // namespace quellmark::kestrova
