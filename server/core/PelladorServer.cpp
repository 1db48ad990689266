/*
 * Builds and connects the server's parts: settings, labels, lists, pending queue, client sessions,
 * feed intake, command listener, host-master session, serving loop, ports and status page. The
 * parts read settings through lambdas, so values read later by readSettings apply without wiring
 * them again. The start-up steps prepare the lists, queue and sockets and then start the loop and
 * the status listener. Shutdown stops the timers before closing sockets and the host-master link.
 * The command port's EndAllNow tears everything down and then asks for the usual shutdown.
 */
#include "server/core/PelladorServer.h"

#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/ProgramDirectory.h"
#include "common/ProgramFiles.h"
#include "common/ProgramVersion.h"
#include "common/RegistryKeys.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "server/ServerDeployment.h"
#include "server/clients/ServerLabels.h"
#include "server/clients/ServerReports.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/StartupMessages.h"
#include "common/WindowPlacement.h"

namespace quellmark::pellador {

using namespace ServerLabels;

namespace {
const QString ProgramSource = QStringLiteral("Pellador");
} // namespace

// The members that are passed by reference are declared before the ones that take them, so every
// reference names an object that is already built.
PelladorServer::PelladorServer(ErrorDisplay *display, QObject *parent)
    : QObject(parent)
    , m_settings(ServerSettings::defaults())
    , m_clients({[this] { return m_settings.MaxUsers; }, [this] { return m_settings.LogActivity; },
                 [this] { return m_settings.MaxUsersPerAddress; }},
                m_labels, m_lists)
    , m_feed(m_settings, m_queue, m_labels)
    , m_commandListener([this] { return m_settings.LogActivity; })
    , m_hostMaster({[this] { return hostMasterSettings(); }, [this] { return statusReport(); },
                    programDirectory("PELLADOR_DIR") + QStringLiteral("/BBReport.txt")},
                   m_labels, m_clients)
    , m_loop(m_queue, m_feed, m_clients, m_labels)
{
    // The log's size and daily-rotation rules are lambdas too, so the limits follow the settings
    // as they are at each write.
    m_log = std::make_unique<ActivityLog>(ActivityLog::Settings{
        files().log(), files().rotatedLog(),
        [this] { return qint64(m_settings.LogSize); }, [this] { return m_settings.LogDaily; }, display, nullptr});
    ActivityLog::install(m_log.get());
    installErrorReporting({ProgramSource, [this] { return m_settings.ShowErrors; }, display,
                           QString::fromLatin1(ProgramVersion::SupportMail)});

    m_labels.setText(lblStatus, QStringLiteral("Listening"));
    m_labels.setText(lblHostMasterStatus, QStringLiteral("Host Master off-line"));
    connect(&m_loop, &ServingLoop::informHostDue, &m_hostMaster, &HostMasterSession::InformHost);
    connect(&m_loop, &ServingLoop::addressQuestionDue, &m_hostMaster, &HostMasterSession::askAddress);
    // The warning follows the link state only while a host master is required; otherwise it keeps
    // whatever value it had.
    connect(&m_hostMaster, &HostMasterSession::stateChanged, this, [this](HostLinkState state) {
        if (m_settings.RequireHostMaster)
            setHostMasterWarningVisible(state == HostLinkState::Offline);
    });
    connect(&m_commandListener, &CommandListener::endAllNowReceived, this, &PelladorServer::endAllNow);
    connect(&m_loop, &ServingLoop::portCheckDue, &m_ports, &ServerPorts::check);
    connect(&m_ports, &ServerPorts::changed, this, &PelladorServer::showClientPort);
    connect(&m_ports, &ServerPorts::changed, this, &PelladorServer::portsChanged);
    // The ports are registered here, so portsNotOpen and the changed signal work before any socket
    // is opened.
    addPorts();
}

PelladorServer::~PelladorServer()
{
    installErrorReporting({});
    ActivityLog::install(nullptr);
}

// A store that cannot be read leaves the settings as a fresh install has them.
void PelladorServer::readSettings()
{
    try {
        RegistryStore store = storeWithState();
        store.selectRoot();
        // A read that throws leaves m_feeding and the status settings at their defaults.
        m_feeding = m_settings.read(store);
        m_settings.readHelpAddresses(store);
        m_statusSettings = StatusSettings::read(store, RegistryKeys::PelladorSettings);
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("FormLoad"));
    }
}

// This reads a plain store without the state file, before the log exists, and it swallows any
// error so a default port is always returned.
int PelladorServer::storedFeedPort()
{
    ServerSettings settings = ServerSettings::defaults();
    try {
        RegistryStore store;
        store.selectRoot();
        settings.read(store);
    } catch (const RunTimeError &) {
        // readSettings reports it once the log is open.
    }
    return settings.UdpPort;
}

ProgramFiles PelladorServer::files()
{
    return {programDirectory("PELLADOR_DIR"), QStringLiteral("BB")};
}

QString PelladorServer::logPath()
{
    return files().log();
}

QString PelladorServer::serviceStatus() const
{
    // stateText is empty for an unknown source letter, and removeAll drops that empty part so the
    // line never has an empty item between commas.
    QStringList parts = {m_feed.stateText(),
                         QStringLiteral("clients %1").arg(m_clients.listener().connectionCount())};
    const QStringList missing = portsNotOpen();
    if (!missing.isEmpty())
        parts.append(QStringLiteral("not open: ") + missing.join(QStringLiteral(", ")));
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void PelladorServer::logStarted()
{
    WriteLog(ProgramSource, programStartedText());
}

bool PelladorServer::checkFeedingPrograms()
{
    return StartupMessages::acceptFeedingPrograms(m_feeding);
}

void PelladorServer::prepareServing()
{
    m_hostMaster.resetServerAddress();
    // The built-in servers are one bar-separated string, and each part becomes one server entry.
    m_lists.setServers(QString::fromLatin1(ServerDeployment::BuiltInServers).split(u'|'));
    m_queue.clear();
    if (m_settings.RequireHostMaster)
        setHostMasterWarningVisible(true);
    InitSockets();
    // The packet source is reset to "S", the same value FeedIntake starts with.
    m_feed.setPacketSource(QStringLiteral("S"));
}

void PelladorServer::startTimers()
{
    m_loop.start();
    m_statusListener.start(m_statusSettings);
}

// The loop stops first: its five-second duty would open the client port again.
void PelladorServer::stopServing()
{
    m_statusListener.stop();
    m_loop.stop();
    m_queue.clear();
    CloseSockets();
    m_hostMaster.releaseLink();
}

void PelladorServer::logStopped()
{
    WriteLog(ProgramSource, QStringLiteral("Program Stopped"));
}

void PelladorServer::writeSettings(RegistryStore &store) const
{
    m_settings.writeAtShutdown(store);
}

RegistryStore PelladorServer::storeWithState()
{
    // The state file's values are added to the store, so Public, Location and the window's
    // placement can be kept even when the main store cannot be written.
    return RegistryStore({files().state(),
                          WindowPlacement::storedValues(ServerKeys::Screen) + ServerSettings::shutdownValues()});
}

void PelladorServer::requestShutdown()
{
    // Nothing is checked here: the signal goes out on every request.
    emit shutdownGranted();
}

void PelladorServer::endAllNow()
{
    // The bound is inclusive and capped at HighestId. With MaxUsers 5 the loop checks slots 0 to
    // 5, and a slot whose connection id is below 1 holds no client.
    for (int slot = 0; slot <= qMin(m_settings.MaxUsers, ClientListener::HighestId); ++slot) {
        const int id = m_clients.record(slot).connectionId;
        if (id >= 1)
            m_clients.DisClient(id);
    }
    m_hostMaster.disconnectLink();
    // The feed and the loop stop here too, so no packet reaches a client while the shutdown is
    // pending; the stopServing that the shutdown runs later stops them again.
    m_feed.stop();
    m_loop.stop();
    WriteLog(QStringLiteral("Command"), QStringLiteral("End Program received from Command Port"));
    requestShutdown();
}

HostMasterSettings PelladorServer::hostMasterSettings() const
{
    return {m_settings.RequireHostMaster, m_settings.HostMasterAddress, m_settings.HostMasterPort,
            m_settings.UseFixedURL,       m_settings.FixedURL,          m_settings.LogActivity};
}

StatusReport PelladorServer::statusReport()
{
    // The report is put together at each call, so it shows the time, address, client count and
    // packet source as they are at that moment.
    return {Clock::current().now().time(),
            m_hostMaster.serverAddress(),
            m_settings.TCPPort,
            m_clients.listener().connectionCount(),
            m_settings.MaxUsers,
            m_settings.Public,
            m_feed.PacketSource(),
            m_settings.IngestBaud,
            m_settings.Location};
}

void PelladorServer::setHostMasterWarningVisible(bool visible)
{
    // The signal is emitted only when the value actually changes.
    if (m_hostMasterWarningVisible == visible)
        return;
    m_hostMasterWarningVisible = visible;
    emit hostMasterWarningVisibleChanged(visible);
}

} // namespace quellmark::pellador
