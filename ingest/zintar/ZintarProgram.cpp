#include "ingest/zintar/ZintarProgram.h"

#include "common/OperatorMessages.h"
#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"
#include "common/status/StatusListener.h"
#include "common/RegistryKeys.h"
#include "ingest/upstream/UpstreamConnection.h"

#include <QCoreApplication>
#include <QTextStream>

namespace quellmark::zintar {

namespace {

struct RequiredValue
{
    QString name;
    QString missingText; // what is missing, for the line without a window
    QString prompt;      // the question with a window
};

RequiredValue requiredValue(const QString &name)
{
    if (name == QStringLiteral("Servers"))
        return {name, QStringLiteral("No upstream servers are set, and Zintar will not operate without them"),
                QStringLiteral("Enter the ByteBlaster servers to receive from, as host:port entries separated by "
                               "\"|\".\n\nExample : emwin.example.org:1000|[2001:db8::5]:1000")};
    return {name, QStringLiteral("No logon identity is set, and Zintar will not operate without it"),
            QStringLiteral("Enter the e-mail address Zintar logs on to the servers with.\n\n"
                           "Example : operator@example.org")};
}

} // namespace

ZintarProgram::ZintarProgram(const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_programDir(programDir)
    , m_log({programDir + QStringLiteral("/ZtLog.txt"), programDir + QStringLiteral("/ZtLog.old"),
             [this] { return m_settings.LogSize; }, [this] { return m_settings.LogDaily; }, nullptr, nullptr})
    , m_status(*this)
{
    ActivityLog::install(&m_log);
    m_heartbeat.setInterval(HeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &ZintarProgram::changed);
}

ZintarProgram::~ZintarProgram()
{
    stop();
    m_connection.reset();
    m_run.reset();
    ActivityLog::install(nullptr);
}

bool ZintarProgram::readSettings()
{
    try {
        RegistryStore store(ZintarSettings::state(m_programDir));
        store.selectRoot();
        m_settings = ZintarSettings::read(store, m_programDir);
    } catch (const RunTimeError &error) {
        QTextStream(stderr) << title() << ": the settings cannot be read: " << error.description << Qt::endl;
        return false;
    }
    return true;
}

// Without a window the operator is told which value to set where; with one, asked for it.
bool ZintarProgram::askForMissing()
{
    for (QString missing = m_settings.missingValue(); !missing.isEmpty(); missing = m_settings.missingValue()) {
        const RequiredValue value = requiredValue(missing);
        if (RunMode::headless()) {
            OperatorMessages::show(title(),
                                   QStringLiteral("%1. Set the value \"%2\" "
                                                  "under \"%3\" in the settings store %4, then start Zintar again.")
                                       .arg(value.missingText, value.name, RegistryKeys::ZintarSettings,
                                            RegistryStore::storePath()),
                                   OperatorMessages::Icon::Critical);
            return false;
        }
        const std::optional<QString> answer =
            OperatorMessages::input(QStringLiteral("Required Information"), value.prompt);
        if (!answer || answer->trimmed().isEmpty())
            return false;
        try {
            RegistryStore store;
            store.selectRoot();
            store.write(RegistryKeys::ZintarSettings, value.name, answer->trimmed());
        } catch (const RunTimeError &error) {
            QTextStream(stderr) << title() << ": the settings cannot be stored: " << error.description << Qt::endl;
            return false;
        }
        if (!readSettings())
            return false;
    }
    return true;
}

bool ZintarProgram::start()
{
    if (!readSettings() || !askForMissing())
        return false;
    WriteLog(title(), QStringLiteral("Program Started - %1.%2 build %3")
                          .arg(ProgramVersion::Major)
                          .arg(ProgramVersion::Minor)
                          .arg(ProgramVersion::Revision));
    m_run = std::make_unique<ingest::IngestRun>(m_settings, 'I');
    connect(m_run.get(), &ingest::IngestRun::changed, this, &ZintarProgram::changed);

    m_servers.setConfigured(m_settings.Servers);
    m_servers.restoreLearnt(m_settings.learntServers);
    m_connection = std::make_unique<ingest::UpstreamConnection>(
        m_servers, ingest::UpstreamSettings{m_settings.Email, m_settings.SilenceSeconds});
    connect(m_connection.get(), &ingest::UpstreamConnection::plainReceived, m_run.get(), &ingest::IngestRun::feed);
    // Kept in the store, so that a restart tries them too.
    connect(m_connection.get(), &ingest::UpstreamConnection::learntServersChanged, this, [this](const QString &text) {
        try {
            RegistryStore store(ZintarSettings::state(m_programDir));
            store.selectRoot();
            store.write(RegistryKeys::ZintarSettings, ZintarSettings::learntValue(), text);
        } catch (const RunTimeError &error) {
            WriteLog(title(), QStringLiteral("The learnt servers cannot be stored: ") + error.description);
        }
    });
    connect(m_connection.get(), &ingest::UpstreamConnection::statusChanged, this, &ZintarProgram::changed);
    m_connection->start();

    m_statusListener = std::make_unique<StatusListener>(m_status);
    m_statusListener->start(m_settings.status);
    m_heartbeat.start();
    m_started = true;
    return true;
}

void ZintarProgram::stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_heartbeat.stop();
    m_statusListener->stop();
    m_connection->stop();
    m_run->finish();
    WriteLog(title(), QStringLiteral("Program Stopped"));
}

void ZintarProgram::requestShutdown()
{
    stop();
    QCoreApplication::quit();
}

ingest::UpstreamStatus ZintarProgram::upstream() const
{
    return m_connection->status();
}

quint16 ZintarProgram::statusPort() const
{
    return m_statusListener ? m_statusListener->port() : 0;
}

QString ZintarProgram::serviceStatus() const
{
    const ingest::UpstreamStatus upstream = m_connection->status();
    const ingest::Receiver::Counts counts = m_run->receiver().counts();
    const QString received = QStringLiteral("%1 products written, %2 damaged packets, loss %3%")
                                 .arg(counts.productsWritten)
                                 .arg(counts.damagedPackets)
                                 .arg(m_run->receiver().lossPercent());
    switch (upstream.state) {
    case ingest::UpstreamState::Receiving:
        return QStringLiteral("Receiving from %1: ").arg(upstream.server) + received;
    case ingest::UpstreamState::Connecting:
    case ingest::UpstreamState::LoggedOn:
        return QStringLiteral("Connecting to %1: ").arg(upstream.server) + received;
    case ingest::UpstreamState::Waiting:
        return QStringLiteral("No upstream server sends, trying again in %1 s: ").arg(upstream.pauseSeconds) + received;
    case ingest::UpstreamState::Stopped:
        break;
    }
    return QStringLiteral("Stopped: ") + received;
}

} // namespace quellmark::zintar
