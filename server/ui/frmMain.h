#pragma once

#include "ServerTrayIcon.h"

#include <QMainWindow>
#include <QPointer>

class ErrorWindow;
class PelladorServer;
class QAction;
class QLabel;
class QMouseEvent;
class frmAbout;
class frmSetup;
class frmStatus;

// The server's main window: a status display of the feed, the queue, the clients and the
// host-master link. It runs the server's start-up and shutdown in their order.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // The two heights that Ctrl+Alt and the right button on lblPercentage switch between:
    // the feed and queue status with the first three rows of the client list, and the whole
    // window. The compact one follows the fonts, so that no row is cut.
    int compactHeight() const;
    static constexpr int FullHeight = 346;

    frmMain(PelladorServer &server, ErrorWindow &errorWindow, QWidget *parent = nullptr);

    // The start-up sequence; false when the program has to end without running.
    bool load();
    // From the system (SIGTERM), the menu and the close button: shut down as soon as the
    // server allows, closing a message box that is waiting for an answer.
    void requestShutdown();

    ServerTrayIcon &tray() { return m_tray; }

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
    void placeWindow();
    void showAsPlaced();
    void promptForLocation();
    void resetPendingLook();
    void unload();
    void unloadAndQuit();
    void endAtOnce(int exitStatus = 0);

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
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_prompting = false;
    bool m_shutdownRequested = false;
};
