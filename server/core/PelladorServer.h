#pragma once

#include "common/ActivityLog.h"
#include "server/clients/ClientSessions.h"
#include "server/hostlink/CommandListener.h"
#include "server/core/FeedIntake.h"
#include "server/hostlink/HostMasterSession.h"
#include "common/LabelBoard.h"
#include "server/core/PendingQueue.h"
#include "server/clients/ServerLists.h"
#include "server/core/ServerPorts.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServingLoop.h"
#include "server/core/ServerStatus.h"
#include "common/status/StatusListener.h"

#include "common/ProgramFiles.h"

#include <QObject>

#include <memory>

namespace quellmark { class ErrorDisplay; }
namespace quellmark { class RegistryStore; }

namespace quellmark::pellador {

// The ByteBlaster server without its window: the settings, the four network components,
// the queue and the serving loop, and the steps of start-up and shutdown that do not
// concern the window. PelladorProgram runs these steps in their order.
class PelladorServer : public QObject
{
    Q_OBJECT

public:
    // Installs the activity log BBLog.txt and error reporting, showing errors on display.
    explicit PelladorServer(ErrorDisplay *display, QObject *parent = nullptr);
    ~PelladorServer() override;

    // Start-up, in this order (the window's steps between them).
    void readSettings();
    void logStarted();
    // False when the program must end at once.
    bool checkFeedingPrograms();
    void prepareServing();
    void startTimers();

    void InitSockets();
    void CloseSockets();
    // A saved TCPPort: the client listener moves to it at once.
    void moveClientPort();
    // "client port 1000" for each of the server's own ports that is not open.
    QStringList portsNotOpen() const { return m_ports.missing(); }
    // The client listener and the feed port are open, so the server can serve.
    bool portsServing() const { return m_ports.serving(); }
    // The service manager's status line: the feed, the clients connected and any port
    // that is not open.
    QString serviceStatus() const;

    // Shutdown: queue, sockets and host-master link, then the log line, then the store.
    void stopServing();
    void logStopped();
    void writeSettings(RegistryStore &store) const;
    // The store with the server's state file, which keeps what shutdown writes (Public,
    // Location and the window's placement) while the store cannot be written.
    static RegistryStore storeWithState();

    // Asks for a shutdown, which is granted at once.
    void requestShutdown();

    ServerSettings &settings() { return m_settings; }
    LabelBoard &labels() { return m_labels; }
    ServerLists &lists() { return m_lists; }
    PendingQueue &queue() { return m_queue; }
    ClientSessions &clients() { return m_clients; }
    FeedIntake &feed() { return m_feed; }
    CommandListener &commandListener() { return m_commandListener; }
    HostMasterSession &hostMaster() { return m_hostMaster; }
    HostMasterLink *link() { return m_hostMaster.link(); }
    ServingLoop &loop() { return m_loop; }
    const ServingLoop &loop() const { return m_loop; }
    bool hostMasterWarningVisible() const { return m_hostMasterWarningVisible; }
    // The status page's port, 0 while it is off.
    quint16 statusPort() const { return m_statusListener.port(); }
    // The feed port the store names, for the lock taken before anything else starts; a
    // store that cannot be read gives the default, as readSettings does.
    static int storedFeedPort();
    // BBLog.txt in the program directory.
    static QString logPath();
    // The log and state files in the server's program directory.
    static ProgramFiles files();

signals:
    void shutdownGranted();
    // A port opened, or a try to open one failed.
    void portsChanged();
    void hostMasterWarningVisibleChanged(bool visible);

private:
    void addPorts();
    void showClientPort();
    void setHostMasterWarningVisible(bool visible);
    HostMasterSettings hostMasterSettings() const;
    StatusReport statusReport();
    // The command port's "EndAllNow": everything stops, then the program ends.
    void endAllNow();

    ServerSettings m_settings;
    FeedingPrograms m_feeding;
    std::unique_ptr<ActivityLog> m_log;
    LabelBoard m_labels;
    ServerLists m_lists;
    PendingQueue m_queue;
    ClientSessions m_clients;
    FeedIntake m_feed;
    CommandListener m_commandListener;
    HostMasterSession m_hostMaster;
    ServingLoop m_loop;
    ServerPorts m_ports;
    bool m_hostMasterWarningVisible = false;
    StatusSettings m_statusSettings;
    ServerStatus m_status{*this};
    StatusListener m_statusListener{m_status};
};

} // namespace quellmark::pellador
