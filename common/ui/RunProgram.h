#pragma once

#include "common/ProgramDirectory.h"
#include "common/ProgramLocks.h"
#include "common/RunMode.h"
#include "common/TerminationSignals.h"
#include "common/ui/ProgramRunner.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace quellmark {

// How one program of the family is made and shown; everything else its main function does
// is the same for all four (runProgram).
template<typename Program, typename Window>
struct ProgramLaunch
{
    ProgramIdentity identity;
    std::function<std::unique_ptr<Program>(const QString &programDir, ErrorDisplay *errors)> makeProgram;
    // The main window, made before start-up unless headless; it attaches itself to the program as its view.
    std::function<std::unique_ptr<Window>(Program &program, ErrorWindow &errorWindow)> makeWindow;
    // For a window that start-up does not show itself.
    std::function<void(Window &window, bool launcherStarted)> showAfterStart;
    // Names of machine-wide locks beyond the program directory's, read once the store can be.
    std::function<QStringList()> machineWideLocks;
    // Tells readiness through the function it is given; ready once started when not set.
    std::function<void(Program &program, std::function<void()> ready)> makeReady;
    bool ownEventDispatcher = false;
};

// The main function of every program: the command line, one running copy, the program with
// its window unless headless, termination signals into its shutdown, and the event loop with
// systemd told. A start that fails ends the program with status 1.
//
// Program needs start() -> bool, the slot requestShutdown(), heartbeat() -> const QTimer &
// (a timer that ticks as long as the program runs) and serviceStatus() -> QString.
template<typename Program, typename Window>
int runProgram(int argc, char *argv[], const ProgramLaunch<Program, Window> &launch)
{
    ProgramRunner runner(argc, argv, launch.identity, launch.ownEventDispatcher);
    if (const std::optional<int> status = runner.commandLineExit())
        return *status;

    const QString programDir = programDirectory(launch.identity.directoryVariable);
    const ProgramLocks locks(launch.identity, programDir,
                             launch.machineWideLocks ? launch.machineWideLocks() : QStringList());
    if (const std::optional<int> status = locks.refusal())
        return *status;

    TerminationSignals termination;
    const std::unique_ptr<Program> program = launch.makeProgram(programDir, &runner.errors());
    std::unique_ptr<Window> window;
    if (!RunMode::headless()) {
        window = launch.makeWindow(*program, runner.errorWindow());
        runner.errors().setMainWindow(window.get());
    }
    QObject::connect(&termination, &TerminationSignals::terminationRequested, program.get(),
                     &Program::requestShutdown);
    if (!program->start())
        return 1;
    if (window && launch.showAfterStart)
        launch.showAfterStart(*window, runner.launcherStarted());

    std::function<void(std::function<void()>)> makeReady;
    if (launch.makeReady)
        makeReady = [&launch, &program](std::function<void()> ready) { launch.makeReady(*program, std::move(ready)); };
    return runner.exec(program->heartbeat(), [&program] { return program->serviceStatus(); }, makeReady);
}

} // namespace quellmark
