#pragma once

#include "engine/core/EngineWindow.h"

#include <QMainWindow>
#include <QPointer>

namespace quellmark { class ErrorWindow; }
class QLabel;

namespace quellmark::kestrova {

class Engine;
class frmSetup;
class frmStatus;

// The engine's main window: shows the queues, the block being sent and the statistics,
// and forwards the operator's menu commands to the engine.
class frmMain : public QMainWindow, public EngineWindow
{
    Q_OBJECT

public:
    frmMain(Engine &engine, ErrorWindow &errorWindow);
    ~frmMain() override;

    // The load step: brings the whole engine up.
    void load();
    // "E&xit": unload the settings dialog, then this window (which runs the shutdown).
    void exitProgram();

    frmSetup *setupDialog() const;

    WindowPlacement centre() override;
    void applyPlacement(const WindowPlacement &placement) override;
    WindowPlacement placement() const override;
    void showWindow() override;
    void loadSettingsDialog() override;
    void unloadDialogs() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QWidget *buildQueues();
    QWidget *buildStatus();
    QLabel *addLabel(const QString &name, const QString &text = {});
    void showSetup();
    QString scheduleExample() const;
    // "&Queue Status": one status window, shown modeless.
    void showStatus();

    Engine &m_engine;
    ErrorWindow &m_errorWindow;
    QPointer<frmSetup> m_setup;
    QPointer<frmStatus> m_status;
    bool m_stopped = false;
};

} // namespace quellmark::kestrova
