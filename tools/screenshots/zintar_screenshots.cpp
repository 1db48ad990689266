// Renders Zintar's window with a stand-in upstream ByteBlaster server behind it: a few
// products, one block damaged, one product still coming in and a server list learnt.
#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/ui/frmMain.h"
#include "tools/screenshots/SamplePackets.h"
#include "tools/screenshots/ScreenshotFolder.h"

#include <QApplication>
#include <QDir>

using namespace quellmark;
using namespace quellmark::zintar;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ZintarProgram::title());
    const QStringList arguments = QApplication::arguments();
    // ZINTAR_DIR is the directory override for this program.
    ScreenshotFolder folder(arguments.value(1, QStringLiteral("screenshots")), "ZINTAR_DIR");
    // Created before the settings are written, because its entry() is stored as the server to
    // connect to.
    ingest::StandInUpstream upstream;
    {
        // The braces end the store's life before ZintarProgram is constructed.
        RegistryStore store;
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("Servers"), upstream.entry());
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("Email"), QStringLiteral("operator@example.org"));
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("IngestPath"),
                    folder.programDir() + QStringLiteral("/RxFiles"));
    }
    // Creates the same RxFiles path that the IngestPath setting names, including any missing
    // parents.
    QDir().mkpath(folder.programDir() + QStringLiteral("/RxFiles"));

    ZintarProgram program(folder.programDir());
    if (!program.start())
        return 1;
    frmMain window(program);
    window.showAtStart(false);

    // Waits until the program has connected, so the data below is not sent before there is a link.
    upstream.waitForLink();
    QByteArray damaged = samplePackets(QStringLiteral("WFUSFOCA.TXT"), 1500, 'a', 1, 1);
    // XOR with 0x10 flips a single bit of byte 300; the sample must be at least 301 bytes long.
    damaged[300] = char(damaged.at(300) ^ 0x10);
    upstream.send(samplePackets(QStringLiteral("ZFPOAXNE.TXT"), 2500, 'A', 1, 3) + damaged
                  + samplePackets(QStringLiteral("FLSOUNOK.TXT"), 900, 'f', 1, 1)
                  + samplePackets(QStringLiteral("SVRSGFOK.TXT"), 3100, 's', 1, 2));
    // The list holds the upstream's own entry, a host name with a port, and a bracketed IPv6
    // address with a port.
    upstream.sendServerList({upstream.entry(), QStringLiteral("emwin2.example.org:1000"),
                             QStringLiteral("[2001:db8::5]:1000")});
    // Gives the program 1.5 seconds of event loop to take in the products and the server list
    // before the picture.
    ScreenshotFolder::runFor(1500);

    folder.save(&window, QStringLiteral("zintar-main"));
    program.requestShutdown();
    // Returns 1 if any save failed, the same code as a failed start.
    return folder.allSaved() ? 0 : 1;
}
