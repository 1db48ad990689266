/*
 * Tests the serial-port back end of transmitting against a pseudo-terminal pair, whose far end is
 * read back to check what left the engine end. Each World wires a TransmitPort to a Transmitter
 * over a SerialComPort, with captions for port 3, rate 115200 and stop bits 1. Before opening, a
 * test maps the COM number to a device path in the registry store. The tests check four things:
 * bytes written arrive unchanged, a device that cannot be opened only shows text, a device that
 * goes away is reported once, and sending resumes after a reopen.
 */
#include "engine/config/tests/EditedSettings.h"
#include "common/LabelBoard.h"
#include "engine/output/tests/OutputTestSupport.h"
#include "tests/support/PseudoTerminalPair.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "engine/output/SerialComPort.h"
#include "engine/output/TransmitPort.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class SerialComPortTest : public QObject
{
    Q_OBJECT

private:
    struct World
    {
        World() { setPortCaptions(settings, "3", "115200", "1"); }

        // Writes the COM name and device path under StoreKeys::Ports, so port number N resolves to
        // the given device for the rest of the test.
        void mapPort(int number, const QString &device)
        {
            RegistryStore store;
            store.write(StoreKeys::Ports, QStringLiteral("COM%1").arg(number), device);
        }

        // Members are built in declaration order, and later ones take earlier ones by name, so
        // this order has to stay.
        TestEnvironment env;
        InstalledReporting reporting{env};
        EditedSettings settings{env.programDir()};
        LabelBoard labels;
        SerialComPort port;
        Transmitter transmitter{port};
        // The timer callback is ignored here; the transmit-port tests check the timer switches.
        TransmitPort transmit{transmitter, settings.engineSettings(), labels, [](bool) {}};
    };

    // Builds one expected block: a fixed header text and 1024 copies of fill, so packets differ
    // only in their fill byte.
    static QByteArray packet(char fill)
    {
        return expectedPacket(QStringLiteral("/PFAB.TXT      /PN 1    /PT 1    /CS 0     /FD3/2/2026 3:04:05 PM"),
                              QByteArray(1024, fill));
    }

private slots:
    // With nothing stored in the registry, port N names /dev/ttyS(N-1): 1 gives ttyS0 and 8 gives
    // ttyS7. Port 0 has no device and throws RunTimeError.
    void defaultDevice_isTheSystemsSerialPort()
    {
        TestEnvironment env;
        QCOMPARE(SerialComPort::deviceForPort(1), "/dev/ttyS0");
        QCOMPARE(SerialComPort::deviceForPort(8), "/dev/ttyS7");
        QVERIFY_THROWS_EXCEPTION(RunTimeError, SerialComPort::deviceForPort(0));
    }

    void pseudoTerminal_farEndReadsTheExactBytes()
    {
        World world;
        PseudoTerminalPair pair(world.env.programDir());
        world.mapPort(3, pair.engineEnd);
        FarEndReader far(pair.farEnd);
        openAndKeyUp(world.transmit, world.env.clock);
        QVERIFY(world.transmit.ComPortOpen());
        QCOMPARE(world.transmit.portMessage(), "Com Port # 3 opened for transmit.");
        // A pseudo-terminal has no modem control lines, so the port keeps request-to-send and
        // data-terminal-ready itself and logs a note naming the device.
        QVERIFY(world.port.linesEmulated());
        QVERIFY(world.port.requestToSend());
        QCOMPARE(world.env.readLines("KvLog.txt"),
                 QStringList{"03/02/26 10:00:00 ComPort      " + pair.engineEnd
                             + " has no modem control lines; request-to-send and data-terminal-ready are kept "
                               "by the program."});

        // The plain text between packets shows that raw writes pass through byte for byte and in
        // order.
        const QByteArray expected = packet('a') + packet('b') + "Transmit Timeout" + packet('c');
        world.port.write(packet('a'));
        world.port.write(packet('b'));
        world.port.write("Transmit Timeout");
        world.port.write(packet('c'));
        // A non-zero count right after writing shows the writes were queued rather than blocking;
        // the count must later drain to zero.
        QVERIFY(world.port.outBufferCount() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(far.received.size(), expected.size(), 5000);
        QCOMPARE(far.received, expected);
        QTRY_COMPARE_WITH_TIMEOUT(world.port.outBufferCount(), qint64(0), 5000);
    }

    // Both rows fail to open. Row 9 is mapped to a path that is never created, and row 0 names no
    // port. Either way the message only appears in the label and in portMessage, and nothing is
    // logged.
    void openComPort_noDevice_showsBothTexts_data()
    {
        QTest::addColumn<QString>("portCaption");
        QTest::newRow("device missing") << "9";
        QTest::newRow("port number 0") << "0";
    }
    void openComPort_noDevice_showsBothTexts()
    {
        QFETCH(QString, portCaption);
        World world;
        world.mapPort(9, world.env.path("no-such-device"));
        world.settings.setText(Setting::ComPort, portCaption);
        world.transmit.OpenComPort();

        const QString expected = "Unable to open Com Port # " + portCaption + ".";
        QCOMPARE(world.labels.text("lblDataRate"), expected);
        QCOMPARE(world.transmit.portMessage(), expected);
        QVERIFY(!world.transmit.ComPortOpen());
        QVERIFY(world.env.readLines("KvLog.txt").isEmpty());
    }

    void deviceGone_isReportedAndSendingResumesAfterReopen()
    {
        World world;
        PseudoTerminalPair pair(world.env.programDir());
        world.mapPort(3, pair.engineEnd);
        openAndKeyUp(world.transmit, world.env.clock);
        QVERIFY(world.transmit.ComPortOpen());

        // Stopping the pair removes the device, and the next write is what brings the loss to
        // light.
        pair.stop();
        world.port.write(packet('x'));
        QTRY_VERIFY_WITH_TIMEOUT(!world.transmit.ComPortOpen(), 5000);
        QVERIFY(!world.port.isOpen());
        QCOMPARE(world.env.errors.shown.size(), 1);
        QVERIFY(world.env.readLines("KvLog.txt").last().contains("Error # 57"));
        // The port stays closed after the loss, so a write throws instead of queuing.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, world.port.write(packet('y')));

        pair.start();
        FarEndReader far(pair.farEnd);
        openAndKeyUp(world.transmit, world.env.clock);
        QVERIFY(world.transmit.ComPortOpen());
        world.port.write(packet('z'));
        QTRY_COMPARE_WITH_TIMEOUT(far.received.size(), packet('z').size(), 5000);
        QCOMPARE(far.received, packet('z'));
        QCOMPARE(world.env.errors.shown.size(), 1);
        // Only one error is shown over the whole test, and the modem-lines note appears once even
        // though the port was opened twice.
        QCOMPARE(world.env.readLines("KvLog.txt").filter("has no modem control lines").size(), 1);
    }
};

QTEST_GUILESS_MAIN(SerialComPortTest)
#include "tst_serialcomport.moc"
