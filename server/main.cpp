#include "ErrorWindow.h"
#include "frmError.h"
#include "MainWindowErrors.h"
#include "MessageBoxPresenter.h"
#include "PelladorServer.h"
#include "ProgramCommandLine.h"
#include "ProgramDirectory.h"
#include "RunMode.h"
#include "ServerLabels.h"
#include "SingleInstance.h"
#include "StartupMessages.h"
#include "SystemdNotifier.h"
#include "TerminationSignals.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ProgramCommandLine commandLine(StartupMessages::ProgramTitle,
                                   QStringLiteral("The ByteBlaster server: serves the engine's feed to ByteBlaster "
                                                  "clients."),
                                   "PELLADOR_DIR");
    if (const std::optional<int> status = commandLine.read(argc, argv))
        return *status;
    RunMode::setHeadless(commandLine.headless());

    // Qt's own event dispatcher: the GLib one costs far more per pass with hundreds of
    // client sockets, and the serving loop lets events run between clients.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(StartupMessages::ProgramTitle);
    // The window hides in the tray when minimised; only the shutdown sequence ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBoxPresenter messageBoxes;
    if (!RunMode::headless())
        installMessagePresenter(messageBoxes);

    SingleInstance instance(programDirectory("PELLADOR_DIR"), StartupMessages::ProgramTitle);
    if (!instance.acquired()) {
        StartupMessages::alreadyRunning();
        return 0;
    }

    TerminationSignals termination;
    ErrorWindow errorWindow(StartupMessages::ProgramTitle);
    MainWindowErrors errors(errorWindow);
    PelladorServer server(&errors);
    frmMain window(server, errorWindow);
    errors.setMainWindow(&window);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &frmMain::requestShutdown);

    if (!window.load())
        return 0;

    SystemdNotifier notifier;
    notifier.follow(server.loop().mainTimer(), [&server] {
        return server.labels().text(ServerLabels::lblStatus) + QStringLiteral(", clients ")
            + server.labels().text(ServerLabels::lblClientsConnected);
    });
    notifier.ready();
    const int status = QApplication::exec();
    notifier.stopping();
    return status;
}
