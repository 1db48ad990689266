#include "ingest/drumlake/DrumlakeProgram.h"

#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "common/status/StatusListener.h"
#include "ingest/drumlake/ReceivePort.h"

#include <QCoreApplication>
#include <QTextStream>

namespace quellmark::drumlake {

DrumlakeProgram::DrumlakeProgram(const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_programDir(programDir)
    , m_log({programDir + QStringLiteral("/DlLog.txt"), programDir + QStringLiteral("/DlLog.old"),
             [this] { return m_settings.LogSize; }, [this] { return m_settings.LogDaily; }, nullptr, nullptr})
    , m_status(*this)
{
    ActivityLog::install(&m_log);
    m_heartbeat.setInterval(HeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &DrumlakeProgram::changed);
}

DrumlakeProgram::~DrumlakeProgram()
{
    stop();
    m_run.reset();
    ActivityLog::install(nullptr);
}

bool DrumlakeProgram::start()
{
    try {
        RegistryStore store;
        store.selectRoot();
        m_settings = DrumlakeSettings::read(store, m_programDir);
    } catch (const RunTimeError &error) {
        QTextStream(stderr) << title() << ": the settings cannot be read: " << error.description << Qt::endl;
        return false;
    }
    WriteLog(title(), QStringLiteral("Program Started - %1.%2 build %3")
                          .arg(ProgramVersion::Major)
                          .arg(ProgramVersion::Minor)
                          .arg(ProgramVersion::Revision));
    m_run = std::make_unique<ingest::IngestRun>(m_settings, 'S');
    connect(m_run.get(), &ingest::IngestRun::changed, this, &DrumlakeProgram::changed);

    m_port = std::make_unique<ReceivePort>(m_settings.ComPort, m_settings.comDevice, m_settings.Baud);
    connect(m_port.get(), &ReceivePort::received, m_run.get(), &ingest::IngestRun::feed);
    connect(m_port.get(), &ReceivePort::stateChanged, this, &DrumlakeProgram::changed);
    m_port->open();

    m_statusListener = std::make_unique<StatusListener>(m_status);
    m_statusListener->start(m_settings.status);
    m_heartbeat.start();
    m_started = true;
    return true;
}

void DrumlakeProgram::stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_heartbeat.stop();
    m_statusListener->stop();
    m_port->close();
    m_run->finish();
    WriteLog(title(), QStringLiteral("Program Stopped"));
}

void DrumlakeProgram::requestShutdown()
{
    stop();
    QCoreApplication::quit();
}

quint16 DrumlakeProgram::statusPort() const
{
    return m_statusListener ? m_statusListener->port() : 0;
}

QString DrumlakeProgram::serviceStatus() const
{
    if (!m_port->isOpen())
        return QStringLiteral("Serial port %1 not open: %2").arg(m_port->device(), m_port->trouble())
            + (m_port->retrying() ? QStringLiteral(", retrying") : QString());
    const ingest::Receiver::Counts counts = m_run->receiver().counts();
    return QStringLiteral("Receiving on %1 at %2 baud: %3 products written, %4 damaged packets, loss %5%")
        .arg(m_port->device())
        .arg(m_port->baud())
        .arg(counts.productsWritten)
        .arg(counts.damagedPackets)
        .arg(m_run->receiver().lossPercent());
}

} // namespace quellmark::drumlake
