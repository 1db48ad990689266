#pragma once

#include "ActivityLog.h"
#include "ComPort.h"
#include "EngineSettings.h"
#include "LabelBoard.h"
#include "PacketHandover.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class IngestScan;
class KeywordLists;
class PrioritySending;
class QueuePromotion;
class QueueState;
class EngineWindow;
class ErrorDisplay;
class FeedSender;
class FolderPurger;
class MainTick;
class TransmitPort;

// The retransmission engine without its windows: start-up, shutdown, the engine-wide
// state and the main timer. The main window shows it and forwards the operator's commands.
class Engine : public QObject
{
    Q_OBJECT

public:
    // port: the transmit port's backend; the serial port when none is given.
    Engine(const QString &programDir, ErrorDisplay *errorDisplay, std::unique_ptr<ComPort> port = nullptr,
           QObject *parent = nullptr);
    ~Engine() override;

    static QString caption() { return QStringLiteral("EMWIN ReTransmission Engine - By Quellmark"); }
    static QString title() { return QStringLiteral("Kestrova"); }

    EngineSettings &settings() { return m_settings; }
    LabelBoard &labels() { return m_labels; }
    QString programDir() const { return m_settings.programDir(); }
    QString logPath() const { return programDir() + QStringLiteral("/KvLog.txt"); }

    void start(EngineWindow &window);
    void stop(EngineWindow &window);

    // The settings dialog was left: false when the operator must correct a field first.
    bool saveSettings();
    void exportSettings();
    void importSettings();

    bool isTimerActive() const { return Timer1.isActive(); }
    // One tick of the main timer.
    void tick();
    bool isPausing() const;

    TransmitPort &transmitPort() { return *m_transmitPort; }
    KeywordLists &keywordLists() { return *m_lists; }
    QueueState &queues() { return *m_queues; }
    // The intake and queue routines of one tick, in their order.
    void runIntake();
    qint32 filesSentTotal() const;
    // The six-hourly statistics lines; at midnight the daily counters start again.
    void logDailyStatistics(bool resetAfterwards);
    FeedSender &feedSender() { return *m_feed; }

    // Duties of the tick that later parts of the engine fill in.
    std::function<void()> identifyStation;
    std::function<void()> processSchedule;
    std::function<void()> compressBlock;

    // State the main timer and the queues carry between ticks.
    PacketHandover handover;
    qint32 FeedSequence = 1;
    QDateTime TransmitStart;
    float CompressionRatio = 1.0f;
    qint32 UncompressedBytes = 0;
    qint32 CompressedBytes = 0;
    qint32 LastSecond = 0;
    bool DiagnosticsShown = false;

private:
    void finishStart();
    bool runStartSteps(const std::function<void()> &steps);
    void createDataDirectories();
    void loadSettingsDialog(EngineWindow &window);
    void startPurger();
    void showStatistics();
    QString exportFilePath() const { return programDir() + QStringLiteral("/QmRegSet.txt"); }

    EngineSettings m_settings;
    LabelBoard m_labels;
    ActivityLog m_log;
    std::unique_ptr<FolderPurger> m_purger;
    std::unique_ptr<ComPort> m_comPort;
    std::unique_ptr<TransmitPort> m_transmitPort;
    std::unique_ptr<FeedSender> m_feed;
    std::unique_ptr<KeywordLists> m_lists;
    std::unique_ptr<QueueState> m_queues;
    std::unique_ptr<IngestScan> m_intake;
    std::unique_ptr<QueuePromotion> m_promotion;
    std::unique_ptr<PrioritySending> m_sending;
    std::unique_ptr<MainTick> m_tick;
    QTimer Timer1;
};
