/*
 * Implements the start-up and shutdown sequences shared by ingest programs. start reads and
 * completes the settings, logs the start, creates the IngestRun and lets the subclass open its
 * packet source on it, then starts the status listener and the heartbeat. stop runs once after a
 * successful start: it stops those parts, ends the feed and logs the stop. The log is installed at
 * construction, reads its size and daily switch through lambdas over copies taken at each settings
 * read, and is uninstalled in the destructor after the run is released.
 */
#include "ingest/receive/IngestProgram.h"

#include "common/RunTimeError.h"
#include "common/status/StatusListener.h"

#include <QCoreApplication>
#include <QTextStream>

namespace quellmark::ingest {

ProgramIdentity IngestProgram::ingestIdentity(const QString &title, const QString &description,
                                              const char *directoryVariable)
{
    // The title builds the refusal text; "Drumlake" gives " Drumlake Is Already Running", which
    // the service test finds on standard error.
    return {title, description, directoryVariable, QStringLiteral(" %1 Is Already Running").arg(title), QString(), true};
}

IngestProgram::IngestProgram(const Identity &identity, const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_identity(identity)
    , m_files(programDir, identity.filePrefix)
    , m_log({m_files.log(), m_files.rotatedLog(), [this] { return m_logSize; },
             [this] { return m_logDaily; }, nullptr, nullptr})
    , m_status(*this, identity.title)
{
    ActivityLog::install(&m_log);
    m_heartbeat.setInterval(HeartbeatMs);
    // Every tick emits changed, so the window refreshes each second even when no packets arrive.
    connect(&m_heartbeat, &QTimer::timeout, this, &IngestProgram::changed);
}

IngestProgram::~IngestProgram()
{
    // The run is released while the log is still installed; the log goes only afterwards.
    m_run.reset();
    ActivityLog::install(nullptr);
}

bool IngestProgram::readSettingsOrSay()
{
    try {
        readSettings();
    } catch (const RunTimeError &error) {
        QTextStream(stderr) << m_identity.title << ": the settings cannot be read: " << error.description
                            << Qt::endl;
        return false;
    }
    // Copied only after a successful read; if the read fails, the earlier values stay.
    m_logSize = ingestSettings().LogSize;
    m_logDaily = ingestSettings().LogDaily;
    return true;
}

bool IngestProgram::start()
{
    // The || short-circuits, so completeSettings is skipped when the read fails. On false nothing
    // has been created and m_started stays false, so a later stop() does nothing.
    if (!readSettingsOrSay() || !completeSettings())
        return false;
    WriteLog(m_identity.title, programStartedText());
    m_run = std::make_unique<IngestRun>(ingestSettings(), m_identity.source);
    connect(m_run.get(), &IngestRun::changed, this, &IngestProgram::changed);
    startReceiving(*m_run);

    m_statusListener = std::make_unique<StatusListener>(m_status);
    m_statusListener->start(ingestSettings().status);
    m_heartbeat.start();
    m_started = true;
    return true;
}

void IngestProgram::stop()
{
    // Calling stop before a successful start, or a second time, does nothing.
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_heartbeat.stop();
    m_statusListener->stop();
    stopReceiving();
    // The packet source is closed before the feed is ended.
    m_run->finish();
    WriteLog(m_identity.title, QStringLiteral("Program Stopped"));
}

void IngestProgram::requestShutdown()
{
    stop();
    QCoreApplication::quit();
}

quint16 IngestProgram::statusPort() const
{
    // Gives 0 before start, since the listener only exists from start onward.
    return m_statusListener ? m_statusListener->port() : 0;
}

QString IngestProgram::receivedSummary() const
{
    // Requires a successful start, because m_run is only created there.
    const Receiver::Counts counts = m_run->receiver().counts();
    return QStringLiteral("%1 products written, %2 damaged packets, loss %3%")
        .arg(counts.productsWritten)
        .arg(counts.damagedPackets)
        .arg(m_run->receiver().lossPercent());
}

} // namespace quellmark::ingest
