#pragma once

#include "common/ActivityLog.h"
#include "ingest/receive/IngestRun.h"
#include "ingest/upstream/UpstreamServerList.h"
#include "ingest/zintar/ZintarSettings.h"
#include "ingest/zintar/ZintarStatus.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace quellmark { class StatusListener; }

namespace quellmark::ingest {
class UpstreamConnection;
struct UpstreamStatus;
} // namespace quellmark::ingest

namespace quellmark::zintar {

// One run of Zintar, without its window: logs on to upstream ByteBlaster servers, turns their
// packet stream back into product files in the engine's ingest directory and, as packet host,
// forwards every good packet to the server as an "I" feed datagram.
class ZintarProgram : public QObject
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Zintar"); }
    static constexpr int HeartbeatMs = 1000;

    explicit ZintarProgram(const QString &programDir, QObject *parent = nullptr);
    ~ZintarProgram() override;

    QString programDir() const { return m_programDir; }
    QString logPath() const { return m_programDir + QStringLiteral("/ZtLog.txt"); }

    // The start-up sequence; false when the settings cannot be read or the servers or the
    // identity are missing (asked for with a window, named on standard error without one).
    bool start();
    // The shutdown sequence, once: the connection closed, the feed ended, the log told.
    void stop();
    // From the system (SIGTERM) and the window: shut down and end the program.
    void requestShutdown();

    const ZintarSettings &settings() const { return m_settings; }
    const ingest::Receiver &receiver() const { return m_run->receiver(); }
    ingest::UpstreamStatus upstream() const;
    const ingest::WrittenProducts &written() const { return m_run->written(); }
    const FeedSender &feed() const { return m_run->sender(); }
    ingest::ReceiveFigures figures() const { return m_run->figures(); }
    // Ticks every second while the program runs: the window's refresh and systemd's watchdog.
    const QTimer &heartbeat() const { return m_heartbeat; }
    // The status page's port, 0 while it is off.
    quint16 statusPort() const;
    // One line for systemd: the connection's state and what has come in.
    QString serviceStatus() const;

signals:
    // Something the window shows has changed.
    void changed();

private:
    bool readSettings();
    bool askForMissing();

    QString m_programDir;
    ZintarSettings m_settings;
    ActivityLog m_log;
    std::unique_ptr<ingest::IngestRun> m_run;
    ingest::UpstreamServerList m_servers;
    std::unique_ptr<ingest::UpstreamConnection> m_connection;
    QTimer m_heartbeat;
    ZintarStatus m_status;
    std::unique_ptr<StatusListener> m_statusListener;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace quellmark::zintar
