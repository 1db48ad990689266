/*
 * Runs the server's start-up and shutdown around PelladorServer, with the window as an optional
 * view. start runs settings, window placement, the log line, the feeding-program check, and then
 * serving and timers. A shutdown request is only a flag until start has finished or a waiting
 * dialog has returned; after that the server grants it through shutdownGranted, which leads to
 * stop. stop runs once and stores the settings, while endAtOnce ends the program without storing
 * anything.
 */
#include "server/core/PelladorProgram.h"

#include "common/RegistryStore.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerReports.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerWindow.h"
#include "server/core/StartupMessages.h"

#include <QCoreApplication>
#include <QTimer>

namespace quellmark::pellador {

PelladorProgram::PelladorProgram(ErrorDisplay *display, QObject *parent)
    : QObject(parent)
    , m_server(display)
{
    // Every granted shutdown, including one from the command port, goes through the same
    // stop-and-quit path.
    connect(&m_server, &PelladorServer::shutdownGranted, this, &PelladorProgram::stopAndQuit);
}

PelladorProgram::~PelladorProgram() = default;

ProgramIdentity PelladorProgram::identity()
{
    return {StartupMessages::ProgramTitle,
            QStringLiteral("The ByteBlaster server: serves the engine's feed to ByteBlaster clients."), "PELLADOR_DIR",
            QStringLiteral(" The ByteBlaster Server Is Already Running"),
            QStringLiteral("The ByteBlaster Server cannot start. ")};
}

bool PelladorProgram::start()
{
    m_server.readSettings();
    placeWindow();
    m_server.logStarted();
    if (m_window)
        m_window->showWindow();
    // A refused feeding-program check ends the program at once, so the settings just read are not
    // written back.
    if (!m_server.checkFeedingPrograms()) {
        endAtOnce();
        return false;
    }
    // Asked to stop while starting: the shutdown runs now, and the program ends normally.
    if (m_shutdownRequested) {
        stop();
        // The quit is queued, so it takes effect once the event loop handles events and start can
        // still return true.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }
    m_server.prepareServing();
    m_server.startTimers();
    m_started = true;
    // The location prompt is put off until the event loop runs, so start returns before any dialog
    // opens.
    QTimer::singleShot(0, this, &PelladorProgram::promptForLocation);
    return true;
}

void PelladorProgram::placeWindow()
{
    if (!m_window)
        return;
    try {
        RegistryStore store = PelladorServer::storeWithState();
        store.selectRoot();
        m_window->applyPlacement(WindowPlacement::read(store, ServerKeys::Screen, m_window->centre()));
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("FormLoad"));
    }
}

// The flag is always set, so a request that comes before start has finished is handled by start
// itself.
void PelladorProgram::requestShutdown()
{
    m_shutdownRequested = true;
    // Whoever opened the box sees the request once it returns.
    if (m_window && m_window->closeWaitingDialog())
        return;
    if (m_started)
        m_server.requestShutdown();
}

void PelladorProgram::promptForLocation()
{
    // m_prompting stops a second dialog from opening while the first is still waiting, and
    // m_stopped stops a prompt after shutdown.
    if (m_prompting || m_stopped || !m_server.settings().Location.isEmpty())
        return;
    if (RunMode::headless()) {
        StartupMessages::locationMissing();
        endAtOnce(1);
        return;
    }
    m_prompting = true;
    const auto answer = StartupMessages::askLocation(m_server.settings().Location);
    m_prompting = false;
    // A shutdown asked for while the dialog was open wins over whatever the user answered.
    if (m_shutdownRequested)
        m_server.requestShutdown();
    else if (answer == StartupMessages::LocationAnswer::EndProgram)
        endAtOnce();
}

// The shutdown sequence, once.
void PelladorProgram::stop()
{
    // Both the granted-shutdown path and start's early stop call this, so it has to run only once.
    if (m_stopped)
        return;
    m_stopped = true;
    m_server.stopServing();
    if (m_window)
        m_window->unloadDialogs();
    m_server.logStopped();
    if (m_window)
        m_window->removeTrayIcon();
    try {
        RegistryStore store = PelladorServer::storeWithState();
        store.selectRoot();
        m_server.writeSettings(store);
        if (m_window)
            m_window->placement().write(store, ServerKeys::Screen);
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("FormUnload"));
    }
}

void PelladorProgram::stopAndQuit()
{
    stop();
    QCoreApplication::quit();
}

// Because m_stopped is set, a later stop does nothing, so nothing is written to the store.
void PelladorProgram::endAtOnce(int exitStatus)
{
    m_stopped = true;
    if (m_window)
        m_window->removeTrayIcon();
    QCoreApplication::exit(exitStatus);
}

} // namespace quellmark::pellador
