#include "common/ui/ErrorWindow.h"
#include "common/ui/frmError.h"
#include "common/ui/MainWindowErrors.h"
#include "common/ui/MessageBoxPresenter.h"
#include "server/core/PelladorProgram.h"
#include "common/ProgramCommandLine.h"
#include "common/ProgramDirectory.h"
#include "common/RunMode.h"
#include "common/SingleInstance.h"
#include "server/core/StartupMessages.h"
#include "common/SystemdNotifier.h"
#include "common/TerminationSignals.h"
#include "server/ui/frmMain.h"

#include <QApplication>

#include <memory>
#include <optional>

using namespace quellmark;
using namespace quellmark::pellador;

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

    // One server per program directory and one per feed port: a second server on the same
    // feed port would take the engine's datagrams from the first.
    const auto refusal = [](const SingleInstance &lock) -> std::optional<int> {
        if (lock.heldElsewhere()) {
            StartupMessages::alreadyRunning();
            return 0;
        }
        if (!lock.acquired()) {
            StartupMessages::cannotLock(lock.failure());
            return 1;
        }
        return std::nullopt;
    };
    const SingleInstance directoryLock(programDirectory("PELLADOR_DIR"), StartupMessages::ProgramTitle);
    if (const std::optional<int> status = refusal(directoryLock))
        return *status;
    const SingleInstance feedLock(SingleInstance::MachineWide{
        QStringLiteral("quellmark-pellador-feed-port-%1").arg(PelladorServer::storedFeedPort())});
    if (const std::optional<int> status = refusal(feedLock))
        return *status;

    TerminationSignals termination;
    ErrorWindow errorWindow(StartupMessages::ProgramTitle);
    MainWindowErrors errors(errorWindow);
    PelladorProgram program(&errors);
    PelladorServer &server = program.server();
    // Headless, nobody looks at a window: the server runs without one.
    std::unique_ptr<frmMain> window;
    if (!RunMode::headless()) {
        window = std::make_unique<frmMain>(program, errorWindow);
        errors.setMainWindow(window.get());
    }
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program,
                     &PelladorProgram::requestShutdown);

    if (!program.start())
        return 0;

    SystemdNotifier notifier;
    notifier.follow(server.loop().mainTimer(), [&server] { return server.serviceStatus(); });
    // Ready once clients can connect and the feed can arrive; a port that opens later at
    // the five-second check makes it ready then.
    const auto readyWhenServing = [&server, &notifier] {
        if (server.portsServing())
            notifier.ready();
    };
    QObject::connect(&server, &PelladorServer::portsChanged, &notifier, readyWhenServing);
    readyWhenServing();
    const int status = QApplication::exec();
    notifier.stopping();
    return status;
}
