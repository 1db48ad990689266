#pragma once

#include "common/ActivityLog.h"
#include "common/ProgramFiles.h"
#include "common/ProgramIdentity.h"
#include "ingest/receive/IngestRun.h"
#include "ingest/receive/IngestStatus.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace quellmark {
class MetricsText;
class StatusListener;
} // namespace quellmark

namespace quellmark::ingest {

// What every ingest program does alike around its own source of packets, without a window:
// the activity log, the receive side's run, the status page, the heartbeat, and the start-up
// and shutdown sequences. A program adds how it reads its settings, where its packets come
// from and its own status figures; its destructor calls stop(), since the shutdown closes
// that source.
class IngestProgram : public QObject
{
    Q_OBJECT

public:
    static constexpr int HeartbeatMs = 1000;
    // What every ingest program's main function needs of it: the launcher's argument
    // accepted, and the same already-running message.
    static ProgramIdentity ingestIdentity(const QString &title, const QString &description,
                                          const char *directoryVariable);

    ~IngestProgram() override;

    QString programDir() const { return m_files.programDir(); }
    QString logPath() const { return m_files.log(); }

    // The start-up sequence; false when the program cannot run with its settings.
    bool start();
    // The shutdown sequence, once: the source closed, the feed ended, the log told.
    void stop();
    // From the system (SIGTERM) and the window: shut down and end the program.
    void requestShutdown();

    const Receiver &receiver() const { return m_run->receiver(); }
    const WrittenProducts &written() const { return m_run->written(); }
    const FeedSender &feed() const { return m_run->sender(); }
    ReceiveFigures figures() const { return m_run->figures(); }
    // Ticks every second while the program runs: the window's refresh and systemd's watchdog.
    const QTimer &heartbeat() const { return m_heartbeat; }
    // The status page's port, 0 while it is off.
    quint16 statusPort() const;
    // What has come in, for systemd's status line: "3 products written, 0 damaged packets, loss 0%".
    QString receivedSummary() const;
    // The status page's figures of the program's own part, beside the receive side's.
    virtual void addOwnStatus(QJsonObject &status) const = 0;
    virtual void addOwnMetrics(MetricsText &text) const = 0;

signals:
    // Something the window shows has changed.
    void changed();

protected:
    struct Identity
    {
        QString title;   // "Drumlake", in the log and on standard error
        QString filePrefix; // "Dl", for DlLog.txt, DlLog.old and DlState.ini in the program directory
        char source;     // the feed's source letter
    };

    IngestProgram(const Identity &identity, const QString &programDir, QObject *parent);

    // Reads the program's settings; throws RunTimeError when the store cannot be read.
    virtual void readSettings() = 0;
    // After the read: false when the program cannot run with what it read.
    virtual bool completeSettings() { return true; }
    virtual const IngestSettings &ingestSettings() const = 0;
    // The program's own source of packets, opened to feed run, and closed at shutdown.
    virtual void startReceiving(IngestRun &run) = 0;
    virtual void stopReceiving() = 0;

    // readSettings(), or false with the reason on standard error.
    bool readSettingsOrSay();

private:

    Identity m_identity;
    ProgramFiles m_files;
    // Copied from the settings at each read, so that the log never reads the program's parts
    // while they are torn down.
    qint64 m_logSize = IngestSettings().LogSize;
    bool m_logDaily = IngestSettings().LogDaily;
    ActivityLog m_log;
    std::unique_ptr<IngestRun> m_run;
    QTimer m_heartbeat;
    IngestStatus m_status;
    std::unique_ptr<StatusListener> m_statusListener;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace quellmark::ingest
