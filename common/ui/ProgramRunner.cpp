/*
 * Performs the start-up every program shares, in a fixed order. The command line is read before
 * any QApplication exists, so a command line that ends the program does so without one. The
 * headless flag is set before the presenter and the error window are made. exec then tells systemd
 * about readiness, the watchdog and the status text around the event loop.
 */
#include "common/ui/ProgramRunner.h"

#include "common/OperatorMessages.h"
#include "common/RunMode.h"
#include "common/SystemdNotifier.h"

namespace quellmark {

ProgramRunner::ProgramRunner(int &argc, char *argv[], const ProgramIdentity &identity, bool ownEventDispatcher)
    : m_commandLine(identity.title, identity.description, identity.directoryVariable)
{
    if (identity.acceptsLauncherArgument)
        m_commandLine.acceptLauncherArgument();
    m_commandLineExit = m_commandLine.read(argc, argv);
    if (m_commandLineExit)
        return;
    RunMode::setHeadless(m_commandLine.headless());
    // Qt's own event dispatcher: the GLib one costs far more per pass with hundreds of
    // client sockets.
    if (ownEventDispatcher && !qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // QT_NO_GLIB has to be set before this line, because Qt chooses its event dispatcher when the
    // application object is created.
    m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(identity.title);
    // Only the shutdown sequence ends a program: a window closing asks for it.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!RunMode::headless())
        installMessagePresenter(m_presenter);
    m_errorWindow = std::make_unique<ErrorWindow>(identity.title);
    m_errors = std::make_unique<MainWindowErrors>(*m_errorWindow);
}

ProgramRunner::~ProgramRunner()
{
    // The presenter is a member that is about to be destroyed, so it is unregistered first.
    OperatorMessages::setPresenter(nullptr);
}

int ProgramRunner::exec(const QTimer &heartbeat, std::function<QString()> status,
                        const std::function<void(std::function<void()> ready)> &makeReady)
{
    m_notifier = std::make_unique<SystemdNotifier>();
    m_notifier->follow(heartbeat, std::move(status));
    SystemdNotifier *notifier = m_notifier.get();
    if (makeReady)
        makeReady([notifier] { notifier->ready(); });
    else
        notifier->ready();
    // stopping is sent only after the loop has returned, that is, once shutdown has ended it.
    const int exitStatus = QApplication::exec();
    notifier->stopping();
    return exitStatus;
}

} // namespace quellmark
