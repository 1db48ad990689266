// Renders Drumlake's window with a receiver's line behind it: a socat pseudo-terminal pair
// carrying a few products, one block damaged and one product still coming in.
#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ui/frmMain.h"
#include "tests/support/PseudoTerminalPair.h"
#include "tools/screenshots/SamplePackets.h"
#include "tools/screenshots/ScreenshotFolder.h"

#include <QApplication>
#include <QDir>
#include <QSerialPort>

using namespace quellmark;
using namespace quellmark::drumlake;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(DrumlakeProgram::title());
    const QStringList arguments = QApplication::arguments();
    // Index 0 of arguments() is the program path, so index 1 is the first user argument; without
    // one, the PNG files go to a relative "screenshots" folder.
    ScreenshotFolder folder(arguments.value(1, QStringLiteral("screenshots")), "DRUMLAKE_DIR");
    PseudoTerminalPair line(folder.programDir());
    {
        // The braces end the store's life before DrumlakeProgram is constructed, so both settings
        // are written first.
        RegistryStore store;
        // The program's port is set to farEnd, while the receiver below writes into engineEnd, the
        // other end of the same pair.
        store.write(RegistryKeys::HalvanePorts, QStringLiteral("COM1"), line.farEnd);
        store.write(RegistryKeys::DrumlakeSettings, QStringLiteral("IngestPath"),
                    folder.programDir() + QStringLiteral("/RxFiles"));
    }
    // mkpath also creates any missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(folder.programDir() + QStringLiteral("/RxFiles"));

    DrumlakeProgram program(folder.programDir());
    if (!program.start())
        return 1;
    frmMain window(program);
    window.showAtStart(false);

    QSerialPort receiver;
    receiver.setPortName(line.engineEnd);
    receiver.open(QIODevice::WriteOnly);
    QByteArray damaged = samplePackets(QStringLiteral("WFUSFOCA.TXT"), 1500, 'a', 1, 1);
    // XOR with 0x10 flips a single bit of byte 300, so the sample must be at least 301 bytes long.
    damaged[300] = char(damaged.at(300) ^ 0x10);
    // One write sends all four samples, and they arrive in this order.
    receiver.write(samplePackets(QStringLiteral("ZFPOAXNE.TXT"), 2500, 'A', 1, 3) + damaged
                   + samplePackets(QStringLiteral("FLSOUNOK.TXT"), 900, 'f', 1, 1)
                   + samplePackets(QStringLiteral("SVRSGFOK.TXT"), 3100, 's', 1, 2));
    // Waits up to five seconds for the bytes to leave the port before the event loop gives the
    // program time to take them in.
    receiver.waitForBytesWritten(5000);
    ScreenshotFolder::runFor(1500);

    folder.save(&window, QStringLiteral("drumlake-main"));
    program.requestShutdown();
    // A failed save returns 1, the same exit code as a failed start.
    return folder.allSaved() ? 0 : 1;
}
