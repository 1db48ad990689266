#pragma once

#include "server/ui/ServerTrayIcon.h"
#include "server/core/ServerWindow.h"

#include <QMainWindow>
#include <QPointer>

namespace quellmark { class ErrorWindow; }
class QAction;
class QLabel;
class QMouseEvent;

namespace quellmark::pellador {

class frmAbout;
class frmSetup;
class frmStatus;
class PelladorProgram;
class PelladorServer;

// The server's main window: a status display of the feed, the queue, the clients and the
// host-master link, attached to the program, which runs start-up and shutdown.
class frmMain : public QMainWindow, public ServerWindow
{
    Q_OBJECT

public:
    // The two heights that Ctrl+Alt and the right button on lblPercentage switch between:
    // the feed and queue status with the first three rows of the client list, and the whole
    // window. The compact one follows the fonts, so that no row is cut.
    int compactHeight() const;
    static constexpr int FullHeight = 346;

    frmMain(PelladorProgram &program, ErrorWindow &errorWindow, QWidget *parent = nullptr);
    ~frmMain() override;

    ServerTrayIcon &tray() { return m_tray; }

    WindowPlacement centre() override;
    void applyPlacement(const WindowPlacement &placement) override;
    WindowPlacement placement() const override;
    void showWindow() override;
    bool closeWaitingDialog() override;
    void unloadDialogs() override;
    void removeTrayIcon() override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildHelpMenu();
    void showSetup();
    void showStatus();
    void showAbout();
    void viewLog();
    void labelReleased(QObject *label, const QMouseEvent &event);
    void switchHeight();
    void resetPendingLook();

    PelladorProgram &m_program;
    PelladorServer &m_server;
    ErrorWindow &m_errorWindow;
    ServerTrayIcon m_tray;
    QLabel *m_hostMasterStatus = nullptr;
    QLabel *m_pending = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_percentage = nullptr;
    QPointer<frmSetup> m_setup;
    QPointer<frmStatus> m_statusWindow;
    QPointer<frmAbout> m_about;
    QAction *mnuResetPending = nullptr;
};

} // namespace quellmark::pellador
