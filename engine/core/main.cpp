/*
 * Starts the engine through runProgram with the program's identity and two factories: one builds
 * the program from its directory and error display, the other builds the main window over that
 * program and the error window.
 */
#include "common/ui/RunProgram.h"
#include "engine/core/KestrovaProgram.h"
#include "engine/core/ui/frmMain.h"

using namespace quellmark;
using namespace quellmark::kestrova;

int main(int argc, char *argv[])
{
    ProgramLaunch<KestrovaProgram, frmMain> launch;
    launch.identity = KestrovaProgram::identity();
    launch.makeProgram = [](const QString &programDir, ErrorDisplay *errors) {
        return std::make_unique<KestrovaProgram>(programDir, errors);
    };
    launch.makeWindow = [](KestrovaProgram &program, ErrorWindow &errorWindow) {
        return std::make_unique<frmMain>(program, errorWindow);
    };
    return runProgram(argc, argv, launch);
}
