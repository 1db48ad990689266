#pragma once

#include "common/ActivityLog.h"
#include "ingest/drumlake/DrumlakeSettings.h"
#include "ingest/drumlake/DrumlakeStatus.h"
#include "ingest/receive/IngestRun.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace quellmark { class StatusListener; }

namespace quellmark::drumlake {

class ReceivePort;

// One run of Drumlake, without its window: reads the receiver's serial line, turns the
// packet stream back into product files in the engine's ingest directory and, as packet
// host, forwards every good packet to the server as an "S" feed datagram.
class DrumlakeProgram : public QObject
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Drumlake"); }
    static constexpr int HeartbeatMs = 1000;

    explicit DrumlakeProgram(const QString &programDir, QObject *parent = nullptr);
    ~DrumlakeProgram() override;

    QString programDir() const { return m_programDir; }
    QString logPath() const { return m_programDir + QStringLiteral("/DlLog.txt"); }

    // The start-up sequence; false when the settings cannot be read.
    bool start();
    // The shutdown sequence, once: the port closed, the feed ended, the log told.
    void stop();
    // From the system (SIGTERM) and the window: shut down and end the program.
    void requestShutdown();

    const DrumlakeSettings &settings() const { return m_settings; }
    const ReceivePort &port() const { return *m_port; }
    const ingest::Receiver &receiver() const { return m_run->receiver(); }
    const ingest::WrittenProducts &written() const { return m_run->written(); }
    const FeedSender &feed() const { return m_run->sender(); }
    ingest::ReceiveFigures figures() const { return m_run->figures(); }
    // Ticks every second while the program runs: the window's refresh and systemd's watchdog.
    const QTimer &heartbeat() const { return m_heartbeat; }
    // The status page's port, 0 while it is off.
    quint16 statusPort() const;
    // One line for systemd: the line's trouble, or what has come in.
    QString serviceStatus() const;

signals:
    // Something the window shows has changed.
    void changed();

private:
    QString m_programDir;
    DrumlakeSettings m_settings;
    ActivityLog m_log;
    std::unique_ptr<ingest::IngestRun> m_run;
    std::unique_ptr<ReceivePort> m_port;
    QTimer m_heartbeat;
    DrumlakeStatus m_status;
    std::unique_ptr<StatusListener> m_statusListener;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace quellmark::drumlake
