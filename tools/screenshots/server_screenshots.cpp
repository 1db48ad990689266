// Renders every window of Pellador with a running server behind it: a feed, logged-on
// clients and a stand-in host master, all on 127.0.0.1.
#include "server/testsupport/ByteBlasterClient.h"
#include "common/ErrorReport.h"
#include "common/ui/ErrorWindow.h"
#include "server/testsupport/FeedPackets.h"
#include "tests/support/FreePorts.h"
#include "common/ui/MainWindowErrors.h"
#include "server/core/PelladorProgram.h"
#include "common/RegistryStore.h"
#include "tools/screenshots/ScreenshotFolder.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/StartupMessages.h"
#include "server/ui/frmAbout.h"
#include "common/ui/frmError.h"
#include "server/ui/frmMain.h"
#include "server/ui/frmSetup.h"
#include "server/ui/frmStatus.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <vector>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

// Each member asks for a free port when a Ports is constructed, in declaration order; clients and
// command are TCP ports, and feed is a UDP port.
struct Ports
{
    quint16 clients = freeTcpPort();
    quint16 feed = freeUdpPort();
    quint16 command = freeTcpPort();
};

// Every port is written as a decimal string under the server's settings key.
void writeSettings(const Ports &ports, quint16 hostMasterPort)
{
    RegistryStore store;
    store.write(ServerKeys::Settings, ServerValue::TCPPort, QString::number(ports.clients));
    store.write(ServerKeys::Settings, ServerValue::UdpPort, QString::number(ports.feed));
    store.write(ServerKeys::Settings, ServerValue::CommandPort, QString::number(ports.command));
    store.write(ServerKeys::Settings, ServerValue::HostMasterPort, QString::number(hostMasterPort));
    store.write(ServerKeys::Settings, ServerValue::Location, QStringLiteral("Quellmark Server #1 - Springfield, Illinois"));
    // Sets the PacketHost engine setting to the string "True".
    store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, QStringLiteral("True"));
}

// Three named clients, then a few seconds of feed at ten packets a second.
std::vector<std::unique_ptr<ByteBlasterClient>> serveSample(quint16 clientPort, quint16 feedPort)
{
    // The clients are held as unique_ptr and returned, so their sockets stay open while main saves
    // the windows.
    std::vector<std::unique_ptr<ByteBlasterClient>> clients;
    // Each entry is a name and a version after a '|'; the logon line prefixes it with "ByteBlast
    // Client|".
    for (const char *who : {"NM-ops@example.org|V2", "KS-wx@example.net|V2", "OK-relay@example.com|V1"}) {
        auto client = std::make_unique<ByteBlasterClient>(clientPort);
        // The logon is sent only if the connection came up, but the client is kept either way.
        if (client->waitConnected())
            client->sendLogon(QByteArray("ByteBlast Client|") + who);
        clients.push_back(std::move(client));
    }
    QUdpSocket feeder;
    // 110 datagrams with 100 ms of event loop after each take at least 11 seconds. For i = 13, the
    // block argument is 13 % 12 + 1 = 2 of 12, the fill is 'A' + 13 = 'N', and the feed's third
    // argument is 14.
    for (int i = 0; i < 110; ++i) {
        const QByteArray packet = emwinPacket("ZFPOUNOK.TXT", i % 12 + 1, 12, char('A' + i % 20));
        feeder.writeDatagram(feedDatagram('S', 0, i % 60 + 1, packet), QHostAddress::LocalHost, feedPort);
        // Running the loop after each datagram lets the server handle it before the next one is
        // sent.
        ScreenshotFolder::runFor(100);
    }
    return clients;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(StartupMessages::ProgramTitle);
    const QStringList arguments = QApplication::arguments();
    ScreenshotFolder folder(arguments.value(1, QStringLiteral("screenshots")), "PELLADOR_DIR");

    // Port 0 lets the system choose a port; serverPort() reads that choice after listen(), so it
    // can be written into the settings.
    QTcpServer hostMaster;
    hostMaster.listen(QHostAddress::LocalHost, 0);
    // Created before the settings are written, because writeSettings stores these ports.
    const Ports ports;
    writeSettings(ports, hostMaster.serverPort());

    ErrorWindow errorWindow(StartupMessages::ProgramTitle);
    // The main window is attached later, because frmMain needs the program, and the program needs
    // this object.
    MainWindowErrors errors(errorWindow);
    PelladorProgram program(&errors);
    PelladorServer &server = program.server();
    frmMain window(program, errorWindow);
    errors.setMainWindow(&window);
    if (!program.start())
        return 1;
    // The satellite server list is filled after start(), so the main window has two entries to
    // show.
    server.lists().SatServerList.setStringList({QStringLiteral("198.51.100.40"), QStringLiteral("203.0.113.41")});
    // Kept until main returns, so the three clients stay logged on for every picture.
    const auto clients = serveSample(ports.clients, ports.feed);

    folder.save(&window, QStringLiteral("pellador-main"));
    // Saves the compact layout, then restores FullHeight, so the windows opened from the menu see
    // the full main window.
    window.resize(window.width(), window.compactHeight());
    folder.save(&window, QStringLiteral("pellador-main-compact"));
    window.resize(window.width(), frmMain::FullHeight);

    folder.saveFromMenu<frmSetup>(&window, "mnuSetup", QStringLiteral("pellador-setup"));
    folder.saveFromMenu<frmStatus>(&window, "mnuStatus", QStringLiteral("pellador-status"));
    folder.saveFromMenu<frmAbout>(&window, "mnuAbout", QStringLiteral("pellador-about"));
    // The tray pop-up is saved as it stands and then closed.
    folder.save(&window.tray().popUp(), QStringLiteral("pellador-tray-popup"));
    window.tray().popUp().close();

    // Unlike the main window's own path, this report is shown with no parent window.
    errors.showError(errorWindowText(10048, QStringLiteral("Address already in use"), 0, StartupMessages::ProgramTitle,
                                     QStringLiteral("frmMain"), QStringLiteral("InitSockets"), {}),
                     nullptr);
    folder.save(errorWindow.window(), QStringLiteral("pellador-error"));

    // The exit code depends only on whether every picture was saved.
    program.requestShutdown();
    return folder.allSaved() ? 0 : 1;
}
