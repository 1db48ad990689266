#pragma once

#include "ActivityLog.h"
#include "EngineSettings.h"
#include "LabelBoard.h"
#include "PacketHandover.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>

class EngineWindow;
class ErrorDisplay;
class FolderPurger;

// The retransmission engine without its windows: start-up, shutdown, the engine-wide
// state and the main timer. The main window shows it and forwards the operator's commands.
class Engine : public QObject
{
    Q_OBJECT

public:
    Engine(const QString &programDir, ErrorDisplay *errorDisplay, QObject *parent = nullptr);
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
    void createDataDirectories();
    void loadSettingsDialog(EngineWindow &window);
    void startPurger();
    void showStatistics();
    QString exportFilePath() const { return programDir() + QStringLiteral("/QmRegSet.txt"); }

    EngineSettings m_settings;
    LabelBoard m_labels;
    ActivityLog m_log;
    std::unique_ptr<FolderPurger> m_purger;
    QTimer Timer1;
};
