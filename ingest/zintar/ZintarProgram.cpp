/*
 * Runs Zintar as an ingest program: it reads its settings from the store, asks for or reports the
 * missing required values, and then runs an UpstreamConnection over an UpstreamServerList. Plain
 * bytes from the connection go to the ingest run, learnt servers are written back to the store,
 * and status changes are passed on through changed. serviceStatus, addOwnStatus and addOwnMetrics
 * each read the connection's current status, so they need startReceiving to have run.
 */
#include "ingest/zintar/ZintarProgram.h"

#include "common/OperatorMessages.h"
#include "common/RegistryStore.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"
#include "common/RegistryKeys.h"
#include "common/status/MetricsText.h"
#include "ingest/upstream/UpstreamConnection.h"
#include "ingest/zintar/ZintarDisplay.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QTextStream>

namespace quellmark::zintar {

namespace {

// The texts used to report or ask for one required setting.
struct RequiredValue
{
    QString name;
    QString missingText; // what is missing, for the line without a window
    QString prompt;      // the question with a window
};

// Any name other than "Servers" gets the logon identity texts.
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

ProgramIdentity ZintarProgram::identity()
{
    return ingestIdentity(title(),
                          QStringLiteral("The ByteBlaster ingest program: the packet stream of upstream servers into "
                                         "product files for the engine and a feed for the server."),
                          "ZINTAR_DIR");
}

ZintarProgram::ZintarProgram(const QString &programDir, QObject *parent)
    : IngestProgram({title(), QStringLiteral("Zt"), 'I'}, programDir, parent)
{
}

ZintarProgram::~ZintarProgram()
{
    // Stops the program while its members still exist.
    stop();
}

void ZintarProgram::readSettings()
{
    RegistryStore store(ZintarSettings::state(programDir()));
    store.selectRoot();
    m_settings = ZintarSettings::read(store, programDir());
}

// Without a window the operator is told which value to set where; with one, asked for it.
bool ZintarProgram::completeSettings()
{
    // Each pass handles one missing value and reads the settings again, so missingValue moves on
    // to the next one until none is left.
    for (QString missing = m_settings.missingValue(); !missing.isEmpty(); missing = m_settings.missingValue()) {
        const RequiredValue value = requiredValue(missing);
        if (RunMode::headless()) {
            OperatorMessages::show(title(),
                                   QStringLiteral("%1. Set the value \"%2\" "
                                                  "under \"%3\" in the settings store %4, then start Zintar again.")
                                       .arg(value.missingText, value.name, RegistryKeys::ZintarSettings,
                                            RegistryStore::storePath()),
                                   OperatorMessages::Icon::Critical);
            // Without a window, starting fails after naming the first missing value.
            return false;
        }
        const std::optional<QString> answer =
            OperatorMessages::input(QStringLiteral("Required Information"), value.prompt);
        // Cancelling or giving a blank answer ends the start.
        if (!answer || answer->trimmed().isEmpty())
            return false;
        try {
            RegistryStore store;
            store.selectRoot();
            // The answer is stored trimmed, under the same Zintar settings key the settings are
            // read from.
            store.write(RegistryKeys::ZintarSettings, value.name, answer->trimmed());
        } catch (const RunTimeError &error) {
            QTextStream(stderr) << title() << ": the settings cannot be stored: " << error.description << Qt::endl;
            return false;
        }
        // Stops if the settings cannot be read again after the write.
        if (!readSettingsOrSay())
            return false;
    }
    return true;
}

void ZintarProgram::startReceiving(ingest::IngestRun &run)
{
    // The configured servers are set first because restoring the learnt ones leaves out any that
    // are configured.
    m_servers.setConfigured(m_settings.Servers);
    m_servers.restoreLearnt(m_settings.learntServers);
    m_connection = std::make_unique<ingest::UpstreamConnection>(
        m_servers, ingest::UpstreamSettings{m_settings.Email, m_settings.SilenceSeconds});
    connect(m_connection.get(), &ingest::UpstreamConnection::plainReceived, &run, &ingest::IngestRun::feed);
    // Kept in the store, so that a restart tries them too.
    connect(m_connection.get(), &ingest::UpstreamConnection::learntServersChanged, this, [this](const QString &text) {
        try {
            RegistryStore store(ZintarSettings::state(programDir()));
            store.selectRoot();
            // A failed write is only logged, and receiving goes on with the learnt list kept in
            // memory.
            store.write(RegistryKeys::ZintarSettings, ZintarSettings::learntValue(), text);
        } catch (const RunTimeError &error) {
            WriteLog(title(), QStringLiteral("The learnt servers cannot be stored: ") + error.description);
        }
    });
    connect(m_connection.get(), &ingest::UpstreamConnection::statusChanged, this, &ZintarProgram::changed);
    m_connection->start();
}

void ZintarProgram::stopReceiving()
{
    // Needs startReceiving to have created the connection.
    m_connection->stop();
}

ingest::UpstreamStatus ZintarProgram::upstream() const
{
    return m_connection->status();
}

QString ZintarProgram::serviceStatus() const
{
    const ingest::UpstreamStatus upstream = m_connection->status();
    const QString received = receivedSummary();
    // Logged on is reported as connecting here, while the window shows it as its own state.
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

void ZintarProgram::addOwnStatus(QJsonObject &status) const
{
    const ingest::UpstreamStatus upstream = m_connection->status();
    QJsonArray known;
    for (const ingest::UpstreamServer &server : upstream.known)
        known.append(server.text());
    // "receiving" is true only in the Receiving state.
    status.insert("upstream", QJsonObject{{"server", upstream.server},
                                          {"state", ZintarDisplay::stateText(upstream.state, upstream.pauseSeconds)},
                                          {"receiving", upstream.state == ingest::UpstreamState::Receiving},
                                          {"identity", m_settings.Email},
                                          {"servers", known}});
}

void ZintarProgram::addOwnMetrics(MetricsText &text) const
{
    const ingest::UpstreamStatus upstream = m_connection->status();
    // The bool is written as 1 while receiving and 0 otherwise.
    text.single("zintar_upstream_receiving", MetricsText::Type::Gauge, "1 while an upstream server sends.",
                upstream.state == ingest::UpstreamState::Receiving);
    text.single("zintar_upstream_servers", MetricsText::Type::Gauge, "Upstream servers known, configured and learnt.",
                double(upstream.known.size()));
}

} // namespace quellmark::zintar
