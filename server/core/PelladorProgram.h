#pragma once

#include "common/ProgramIdentity.h"
#include "server/core/PelladorServer.h"

#include <QObject>

namespace quellmark { class ErrorDisplay; }

namespace quellmark::pellador {

class ServerWindow;

// One run of the server: its start-up and shutdown in their order, with the main window as
// a view attached to it, or none when the server runs headless.
class PelladorProgram : public QObject
{
    Q_OBJECT

public:
    explicit PelladorProgram(ErrorDisplay *display, QObject *parent = nullptr);
    ~PelladorProgram() override;

    PelladorServer &server() { return m_server; }
    // The main window, attached before start and detached (nullptr) before it goes.
    void attachWindow(ServerWindow *window) { m_window = window; }

    static ProgramIdentity identity();

    // The start-up sequence; false when the program has to end without running.
    bool start();
    // The serving loop's timer, which runs as long as the server does.
    const QTimer &heartbeat() const { return m_server.loop().mainTimer(); }
    QString serviceStatus() const { return m_server.serviceStatus(); }
    // From the system (SIGTERM), the menu and the close button: shut down as soon as the
    // server allows, closing a message box that is waiting for an answer.
    void requestShutdown();
    // Asks for the server's location while none is set; headless, nobody can be asked and
    // the program ends.
    void promptForLocation();

    bool isRunning() const { return m_started; }
    bool isStopped() const { return m_stopped; }

private:
    void placeWindow();
    void stop();
    void stopAndQuit();
    // Ends the program without the shutdown sequence: nothing is stored.
    void endAtOnce(int exitStatus = 0);

    PelladorServer m_server;
    ServerWindow *m_window = nullptr;
    bool m_started = false;
    bool m_stopped = false;
    bool m_prompting = false;
    bool m_shutdownRequested = false;
};

} // namespace quellmark::pellador
