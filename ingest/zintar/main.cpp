#include "common/OperatorMessages.h"
#include "common/ProgramCommandLine.h"
#include "common/ProgramDirectory.h"
#include "common/RunMode.h"
#include "common/SingleInstance.h"
#include "common/SystemdNotifier.h"
#include "common/TerminationSignals.h"
#include "common/ui/MessageBoxPresenter.h"
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/ui/frmMain.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

using namespace quellmark;
using namespace quellmark::zintar;

int main(int argc, char *argv[])
{
    ProgramCommandLine commandLine(ZintarProgram::title(),
                                   QStringLiteral("The ByteBlaster ingest program: the products of upstream ByteBlaster servers into "
                                                  "product files for the engine and a feed for the server."),
                                   "ZINTAR_DIR");
    commandLine.acceptLauncherArgument();
    if (const std::optional<int> status = commandLine.read(argc, argv))
        return *status;
    RunMode::setHeadless(commandLine.headless());

    QApplication app(argc, argv);
    QApplication::setApplicationName(ZintarProgram::title());
    // Only the shutdown sequence ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBoxPresenter presenter;
    if (!RunMode::headless())
        installMessagePresenter(presenter);

    const QString programDir = programDirectory("ZINTAR_DIR");
    const SingleInstance instance(programDir, ZintarProgram::title());
    if (instance.heldElsewhere()) {
        OperatorMessages::show(ZintarProgram::title(), QStringLiteral(" Zintar Is Already Running"),
                               OperatorMessages::Icon::Critical);
        return 0;
    }
    if (!instance.acquired()) {
        QTextStream(stderr) << ZintarProgram::title() << ": " << instance.failure() << Qt::endl;
        return 1;
    }

    TerminationSignals termination;
    ZintarProgram program(programDir);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program,
                     &ZintarProgram::requestShutdown);
    if (!program.start())
        return 1;
    std::unique_ptr<frmMain> window;
    if (!RunMode::headless()) {
        window = std::make_unique<frmMain>(program);
        window->showAtStart(commandLine.launcherStarted());
    }

    SystemdNotifier notifier;
    notifier.follow(program.heartbeat(), [&program] { return program.serviceStatus(); });
    notifier.ready();
    const int status = QApplication::exec();
    notifier.stopping();
    return status;
}
