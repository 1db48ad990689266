/*
 * Drumlake's part of the shared ingest program. Settings come from the registry store, and each
 * run gets a new ReceivePort whose bytes feed that run. The port's state also feeds the systemd
 * line, the status object and the metrics. Those readers dereference m_port without a check, so
 * they need startReceiving to have run at least once.
 */
#include "ingest/drumlake/DrumlakeProgram.h"

#include "common/RegistryStore.h"
#include "common/status/MetricsText.h"
#include "ingest/drumlake/ReceivePort.h"

#include <QJsonObject>

namespace quellmark::drumlake {

ProgramIdentity DrumlakeProgram::identity()
{
    return ingestIdentity(title(),
                          QStringLiteral("The EMWIN serial ingest program: a receiver's packet stream into "
                                         "product files for the engine and a feed for the server."),
                          "DRUMLAKE_DIR");
}

DrumlakeProgram::DrumlakeProgram(const QString &programDir, QObject *parent)
    : IngestProgram({title(), QStringLiteral("Dl"), 'S'}, programDir, parent)
{
}

DrumlakeProgram::~DrumlakeProgram()
{
    stop();
}

void DrumlakeProgram::readSettings()
{
    RegistryStore store;
    store.selectRoot();
    m_settings = DrumlakeSettings::read(store, programDir());
}

void DrumlakeProgram::startReceiving(ingest::IngestRun &run)
{
    // Each run makes a new port. Both connections are made before open(), so the stateChanged that
    // open() emits already reaches changed.
    m_port = std::make_unique<ReceivePort>(m_settings.ComPort, m_settings.comDevice, m_settings.Baud);
    connect(m_port.get(), &ReceivePort::received, &run, &ingest::IngestRun::feed);
    connect(m_port.get(), &ReceivePort::stateChanged, this, &DrumlakeProgram::changed);
    m_port->open();
}

void DrumlakeProgram::stopReceiving()
{
    // The port is closed but kept, so port() and the status readers still see its last state after
    // a stop.
    m_port->close();
}

QString DrumlakeProgram::serviceStatus() const
{
    if (!m_port->isOpen())
        return QStringLiteral("Serial port %1 not open: %2").arg(m_port->device(), m_port->trouble())
            + (m_port->retrying() ? QStringLiteral(", retrying") : QString());
    return QStringLiteral("Receiving on %1 at %2 baud: ").arg(m_port->device()).arg(m_port->baud())
        + receivedSummary();
}

void DrumlakeProgram::addOwnStatus(QJsonObject &status) const
{
    status.insert("line", QJsonObject{{"port", m_port->portNumber()},
                                      {"device", m_port->device()},
                                      {"baud", m_port->baud()},
                                      {"open", m_port->isOpen()},
                                      {"trouble", m_port->trouble()}});
}

void DrumlakeProgram::addOwnMetrics(MetricsText &text) const
{
    // The boolean gauge reads 1 while the line is open and 0 otherwise.
    text.single("drumlake_line_open", MetricsText::Type::Gauge, "1 while the serial line is open.", m_port->isOpen());
}

} // namespace quellmark::drumlake
