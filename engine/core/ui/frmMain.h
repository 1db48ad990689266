#pragma once

#include "engine/core/EngineWindow.h"

#include <QMainWindow>
#include <QPointer>

namespace quellmark { class ErrorWindow; }
class QLabel;

namespace quellmark::kestrova {

class Engine;
class KestrovaProgram;
class frmSetup;
class frmStatus;

// The engine's main window: shows the queues, the block being sent and the statistics,
// and forwards the operator's menu commands to the engine.
class frmMain : public QMainWindow, public EngineWindow
{
    Q_OBJECT

public:
    // Attaches itself to the program as its view until it goes.
    frmMain(KestrovaProgram &program, ErrorWindow &errorWindow);
    ~frmMain() override;

    // "E&xit": the program's shutdown, which unloads the settings dialog.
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

    KestrovaProgram &m_program;
    Engine &m_engine;
    ErrorWindow &m_errorWindow;
    QPointer<frmSetup> m_setup;
    QPointer<frmStatus> m_status;
};

} // namespace quellmark::kestrova
