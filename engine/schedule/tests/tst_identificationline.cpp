#include "engine/core/Engine.h"
#include "engine/core/tests/KestrovaStation.h"
#include "common/SystemdNotifier.h"
#include "tests/service/NotifySocket.h"
#include "tests/support/PseudoTerminalPair.h"
#include "common/RegistryStore.h"
#include "tests/support/SerialPackets.h"
#include "engine/config/SettingNames.h"
#include "tests/support/TestEnvironment.h"
#include "engine/core/ui/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using namespace SerialPackets;

namespace {

// A file's content that shows where every byte belongs.
QByteArray patterned(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

// The engine on the pair's line at 115200 baud, identifying as "DE EMWIN TEST" at 30 words a
// minute with the installed Morse table, its program log on, no fill file.
bool identifyingOnTheLine(const TestEnvironment &env, const PseudoTerminalPair &pair)
{
    RegistryStore store;
    store.write(StoreKeys::Ports, "COM1", pair.engineEnd);
    store.write(StoreKeys::Settings, Setting::ComBaud, "115200");
    store.write(StoreKeys::Settings, Setting::TxDelay, "50");
    store.write(StoreKeys::Settings, Setting::CWIDText, "DE EMWIN TEST");
    store.write(StoreKeys::Settings, Setting::CWSpeed, "30");
    store.write(StoreKeys::Settings, Setting::LogProgram, "1");
    store.write(StoreKeys::Settings, Setting::FillFile, env.path("no-fill-file"));
    return QFile::copy(QStringLiteral(INSTALLED_MORSE_TABLE), env.path("KvMorse.txt"));
}

} // namespace

// An identification on the real serial line (a socat pseudo-terminal pair) between the
// packets of two files.
class IdentificationLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void identificationBetweenFiles_cutsNoPacketAndLosesNoByte()
    {
        TestEnvironment env;
        Clock::install(nullptr); // the serial line runs in real time
        PseudoTerminalPair pair(env.programDir());
        QVERIFY(identifyingOnTheLine(env, pair));
        env.writeBytes("KvList4.txt", "FIRST*\r\nSECOND*\r\n");
        const QByteArray first = patterned(5 * 1024 + 111, 1);
        const QByteArray second = patterned(4 * 1024 + 7, 2);
        env.writeBytes("QmData/RxFiles/FIRST.TXT", first);

        FarEndReader far(pair.farEnd);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        Engine &engine = *program.engine();
        QTRY_VERIFY(engine.isTimerActive());
        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received).size() >= 2, 10000);

        // The identification starts while the first file is under way, the second arrives
        // while it is keyed.
        engine.sendMorseIdentification();
        QVERIFY(!engine.isTimerActive());
        env.writeBytes("QmData/RxFiles/SECOND.TXT", second);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isTimerActive(), 20000);
        QCOMPARE(env.logMessages("KvLog.txt", "CW ID"), QStringList{" Sent - DE EMWIN TEST"});

        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received).size() >= 11, 20000);
        const QList<ReceivedPacket> packets = packetsIn(far.received);
        QCOMPARE(packets.size(), 11);
        QCOMPARE(far.received.size(), 11 * PacketSize); // nothing cut, nothing in between
        QCOMPARE(reassembled(packets, "FIRST.TXT", first.size()), first);
        QCOMPARE(reassembled(packets, "SECOND.TXT", second.size()), second);
        program.mainWindow()->exitProgram();
    }

    // The main timer stops while the transmitter is keyed for the identification; systemd's
    // watchdog follows the program's heartbeat, which does not, so a long identification
    // never looks like a hung program.
    void longIdentification_watchdogIsNotifiedThroughout()
    {
        TestEnvironment env;
        Clock::install(nullptr); // the serial line runs in real time
        PseudoTerminalPair pair(env.programDir());
        QVERIFY(identifyingOnTheLine(env, pair));
        NotifySocket systemd(env.path("notify"));
        QVERIFY(systemd.bound());
        constexpr qint64 WatchdogMs = 1000;
        qputenv("NOTIFY_SOCKET", systemd.path());
        qputenv("WATCHDOG_USEC", QByteArray::number(WatchdogMs * 1000));
        FarEndReader far(pair.farEnd);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        SystemdNotifier notifier;
        notifier.follow(program.program().heartbeat(), [] { return QString(); });
        notifier.ready();
        qunsetenv("NOTIFY_SOCKET");
        qunsetenv("WATCHDOG_USEC");
        Engine &engine = *program.engine();
        QTRY_VERIFY(engine.isTimerActive());

        engine.sendMorseIdentification();
        QVERIFY(!engine.isTimerActive());
        QElapsedTimer keyed;
        keyed.start();
        systemd.take();
        qint64 lastPing = 0;
        qint64 longestGap = 0;
        while (!engine.isTimerActive() && keyed.elapsed() < 20000) {
            QTest::qWait(20);
            if (systemd.take().contains("WATCHDOG=1")) {
                longestGap = std::max(longestGap, keyed.elapsed() - lastPing);
                lastPing = keyed.elapsed();
            }
        }
        const qint64 identificationMs = keyed.elapsed();
        longestGap = std::max(longestGap, identificationMs - lastPing);
        QVERIFY(engine.isTimerActive());
        QVERIFY2(identificationMs > WatchdogMs, qPrintable(QString::number(identificationMs)));
        QVERIFY2(longestGap < WatchdogMs, qPrintable(QString::number(longestGap)));
        program.mainWindow()->exitProgram();
    }
};

QTEST_MAIN(IdentificationLineTest)
#include "tst_identificationline.moc"
