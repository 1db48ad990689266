#pragma once

#include "common/ActivityLog.h"
#include "engine/output/ComPort.h"
#include "engine/config/EngineSettings.h"
#include "engine/config/EngineSetupForm.h"
#include "common/LabelBoard.h"
#include "common/ProgramFiles.h"
#include "common/status/StatusSettings.h"
#include "engine/schedule/IngestLauncher.h"
#include "engine/schedule/TickDuties.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace quellmark { class StatusListener; }
namespace quellmark { class ErrorDisplay; }
namespace quellmark { class FeedSender; }

namespace quellmark::kestrova {

class IdentificationCountdown;
class ActivityIndicator;
class BlockCompression;
class FileCompression;
class IngestScan;
class KeywordLists;
class PrioritySending;
class QueuePromotion;
class QueueJournal;
class QueueState;
class Schedule;
class EngineWindow;
class EngineStatus;
class FolderPurger;
class MainTick;
class StationIdentification;
class TransmitPort;
class TransmitTimeLimit;
class TransmitStatistics;
class Transmitter;

// The retransmission engine without its windows: wires its parts together, runs start-up
// and shutdown and drives the main timer. The main window shows it and forwards the
// operator's commands.
class Engine : public QObject
{
    Q_OBJECT

public:
    // port: the transmit port's backend; the serial port when none is given.
    // duties: the tick's identification, schedule and block compression; by default the
    // engine's own schedule and identification.
    // isIngestRunning: whether an ingest program of that name runs; by default any process
    // on the machine counts.
    Engine(const QString &programDir, ErrorDisplay *errorDisplay, std::unique_ptr<ComPort> port = nullptr,
           std::unique_ptr<TickDuties> duties = nullptr,
           IngestLauncher::RunningCheck isIngestRunning = SiblingProcesses::isRunning, QObject *parent = nullptr);
    ~Engine() override;

    static QString caption() { return QStringLiteral("EMWIN ReTransmission Engine - By Quellmark"); }
    static QString title() { return QStringLiteral("Kestrova"); }

    // The settings dialog's fields, which write into the engine's settings.
    EngineSetupForm &setupForm() { return m_form; }
    const EngineConfig &config() const { return m_config; }
    LabelBoard &labels() { return m_labels; }
    QString programDir() const { return m_settings.programDir(); }
    ProgramFiles files() const { return {programDir(), QStringLiteral("Kv")}; }
    QString logPath() const { return files().log(); }

    // Start-up and shutdown, with the main window as their view or none (headless). A start-up
    // step that fails leaves the window and its settings dialog to mend it with; without a
    // window, start returns false and the engine does not run.
    bool start(EngineWindow *window);
    void start(EngineWindow &window) { start(&window); }
    void stop(EngineWindow *window);
    void stop(EngineWindow &window) { stop(&window); }

    // The settings dialog was left: false when the operator must correct a field first.
    bool saveSettings();
    void exportSettings();
    void importSettings();

    // The operator's "Send Morse ID": nothing happens without an identification text or
    // while the port is not open, as the main window already shows. Asked for during a
    // transmit pause, it goes out once the pause is over.
    void sendMorseIdentification();

    bool isTimerActive() const { return Timer1.isActive(); }
    const QTimer &mainTimer() const { return Timer1; }
    // One tick of the main timer.
    void tick();
    bool isPausing() const;

    // The status line was clicked: timer diagnostics on or off.
    void toggleDiagnostics();

    TransmitPort &transmitPort() { return *m_transmitPort; }
    const Transmitter &transmitter() const { return *m_transmitter; }
    const TransmitTimeLimit &timeLimit() const { return *m_timeLimit; }
    KeywordLists &keywordLists() { return *m_lists; }
    QueueState &queues() { return *m_queues; }
    TransmitStatistics &statistics() { return *m_statistics; }
    MainTick &mainTick() { return *m_tick; }
    const FeedSender &feed() const { return *m_feed; }
    Schedule &schedule() { return *m_schedule; }
    IdentificationCountdown &identificationCountdown() { return *m_countdown; }
    BlockCompression &blockCompression() { return *m_blockCompression; }
    const IngestLauncher &ingestLauncher() const { return *m_launcher; }
    const EngineStatus &status() const { return *m_status; }
    // The status page's port, 0 while it is off.
    quint16 statusPort() const;

private:
    void finishStart();
    // No tick may run while an identification keys the transmitter.
    void switchMainTimer(bool enabled);
    enum class StartFailure { Shown, LogOnly };
    bool runStartSteps(const std::function<void()> &steps, StartFailure failure = StartFailure::Shown);
    void createDataDirectories();
    void loadSettingsDialog(EngineWindow *window);
    void startPurger();
    QString exportFilePath() const { return programDir() + QStringLiteral("/QmRegSet.txt"); }

    EngineSettings m_settings;
    const EngineConfig &m_config = m_settings.config();
    EngineSetupForm m_form{m_settings};
    LabelBoard m_labels;
    ActivityLog m_log;
    std::unique_ptr<FolderPurger> m_purger;
    std::unique_ptr<ComPort> m_comPort;
    std::unique_ptr<Transmitter> m_transmitter;
    std::unique_ptr<TransmitPort> m_transmitPort;
    std::unique_ptr<TransmitTimeLimit> m_timeLimit;
    std::unique_ptr<FeedSender> m_feed;
    std::unique_ptr<KeywordLists> m_lists;
    std::unique_ptr<QueueState> m_queues;
    std::unique_ptr<QueueJournal> m_journal;
    std::unique_ptr<TransmitStatistics> m_statistics;
    std::unique_ptr<ActivityIndicator> m_activity;
    std::unique_ptr<Schedule> m_schedule;
    std::unique_ptr<IdentificationCountdown> m_countdown;
    std::unique_ptr<StationIdentification> m_identification;
    std::unique_ptr<BlockCompression> m_blockCompression;
    std::unique_ptr<FileCompression> m_fileCompression;
    std::unique_ptr<TickDuties> m_duties;
    std::unique_ptr<IngestScan> m_intake;
    std::unique_ptr<QueuePromotion> m_promotion;
    std::unique_ptr<PrioritySending> m_sending;
    std::unique_ptr<MainTick> m_tick;
    std::unique_ptr<IngestLauncher> m_launcher;
    StatusSettings m_statusSettings;
    std::unique_ptr<EngineStatus> m_status;
    std::unique_ptr<StatusListener> m_statusListener;
    QTimer Timer1;
    bool m_dialogLoaded = false;
};

} // namespace quellmark::kestrova
