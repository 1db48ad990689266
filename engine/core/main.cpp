#include "engine/core/Engine.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/ui/KestrovaProgram.h"
#include "common/ui/MessageBoxPresenter.h"
#include "common/ProgramCommandLine.h"
#include "common/ProgramDirectory.h"
#include "common/RunMode.h"
#include "common/SystemdNotifier.h"

#include <QApplication>

using namespace quellmark;
using namespace quellmark::kestrova;

int main(int argc, char *argv[])
{
    ProgramCommandLine commandLine(QStringLiteral("Kestrova"),
                                   QStringLiteral("The EMWIN retransmission engine: ingest directory to serial port "
                                                  "and ByteBlaster server feed."),
                                   "KESTROVA_DIR");
    if (const std::optional<int> status = commandLine.read(argc, argv))
        return *status;
    RunMode::setHeadless(commandLine.headless());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    MessageBoxPresenter presenter;
    if (!RunMode::headless())
        installMessagePresenter(presenter);

    KestrovaProgram program(programDirectory("KESTROVA_DIR"));
    if (!program.start())
        return 0;

    SystemdNotifier notifier;
    const EngineStatus &engineStatus = program.engine()->status();
    notifier.follow(program.engine()->mainTimer(), [&engineStatus] { return engineStatus.summary(); });
    notifier.ready();
    const int status = QApplication::exec();
    notifier.stopping();
    return status;
}
