#pragma once

#include "common/ui/RunProgram.h"

namespace quellmark::ingest {

// The main function of an ingest program: the family's one (runProgram), with the window shown
// after start-up, minimised when the engine's launcher started the program.
template<typename Program, typename Window>
int runIngestProgram(int argc, char *argv[])
{
    ProgramLaunch<Program, Window> launch;
    launch.identity = Program::identity();
    launch.makeProgram = [](const QString &programDir, ErrorDisplay *) { return std::make_unique<Program>(programDir); };
    launch.makeWindow = [](Program &program, ErrorWindow &) { return std::make_unique<Window>(program); };
    launch.showAfterStart = [](Window &window, bool launcherStarted) { window.showAtStart(launcherStarted); };
    return runProgram(argc, argv, launch);
}

} // namespace quellmark::ingest
