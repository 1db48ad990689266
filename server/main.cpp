#include "common/ui/RunProgram.h"
#include "server/core/PelladorProgram.h"
#include "server/ui/frmMain.h"

using namespace quellmark;
using namespace quellmark::pellador;

int main(int argc, char *argv[])
{
    ProgramLaunch<PelladorProgram, frmMain> launch;
    launch.identity = PelladorProgram::identity();
    launch.makeProgram = [](const QString &, ErrorDisplay *errors) { return std::make_unique<PelladorProgram>(errors); };
    launch.makeWindow = [](PelladorProgram &program, ErrorWindow &errorWindow) {
        return std::make_unique<frmMain>(program, errorWindow);
    };
    // One server per feed port as well: a second server there would take the engine's datagrams from the first.
    launch.machineWideLocks = [] {
        return QStringList{QStringLiteral("quellmark-pellador-feed-port-%1").arg(PelladorServer::storedFeedPort())};
    };
    // Ready once clients can connect and the feed can arrive; a port that opens later at the
    // five-second check makes it ready then.
    launch.makeReady = [](PelladorProgram &program, std::function<void()> ready) {
        PelladorServer &server = program.server();
        const auto readyWhenServing = [&server, ready] {
            if (server.portsServing())
                ready();
        };
        QObject::connect(&server, &PelladorServer::portsChanged, &server, readyWhenServing);
        readyWhenServing();
    };
    // Qt's own event dispatcher: the serving loop lets events run between hundreds of clients.
    launch.ownEventDispatcher = true;
    return runProgram(argc, argv, launch);
}
