#pragma once

#include "common/OperatorMessages.h"
#include "common/ProgramCommandLine.h"
#include "common/ProgramDirectory.h"
#include "common/RunMode.h"
#include "common/SingleInstance.h"
#include "common/SystemdNotifier.h"
#include "common/TerminationSignals.h"
#include "common/ui/MessageBoxPresenter.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

namespace quellmark::ingest {

// The main function of an ingest program: the family's command line (Program::DirectoryVariable
// names the program directory's environment variable), one instance per program directory, the
// program started, its window unless headless (minimised from the launcher), and systemd told.
template<typename Program, typename Window>
int runIngestProgram(int argc, char *argv[])
{
    ProgramCommandLine commandLine(Program::title(), Program::description(), Program::DirectoryVariable);
    commandLine.acceptLauncherArgument();
    if (const std::optional<int> status = commandLine.read(argc, argv))
        return *status;
    RunMode::setHeadless(commandLine.headless());

    QApplication app(argc, argv);
    QApplication::setApplicationName(Program::title());
    // Only the shutdown sequence ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBoxPresenter presenter;
    if (!RunMode::headless())
        installMessagePresenter(presenter);

    const QString programDir = programDirectory(Program::DirectoryVariable);
    const SingleInstance instance(programDir, Program::title());
    if (instance.heldElsewhere()) {
        OperatorMessages::show(Program::title(), QStringLiteral(" %1 Is Already Running").arg(Program::title()),
                               OperatorMessages::Icon::Critical);
        return 0;
    }
    if (!instance.acquired()) {
        QTextStream(stderr) << Program::title() << ": " << instance.failure() << Qt::endl;
        return 1;
    }

    TerminationSignals termination;
    Program program(programDir);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program, &Program::requestShutdown);
    if (!program.start())
        return 1;
    std::unique_ptr<Window> window;
    if (!RunMode::headless()) {
        window = std::make_unique<Window>(program);
        window->showAtStart(commandLine.launcherStarted());
    }

    SystemdNotifier notifier;
    notifier.follow(program.heartbeat(), [&program] { return program.serviceStatus(); });
    notifier.ready();
    const int status = QApplication::exec();
    notifier.stopping();
    return status;
}

} // namespace quellmark::ingest
