/*
 * Runs the built Zintar program as a child process and checks what it prints, how it exits and
 * what it sends. Each case gets a bare environment and a TestEnvironment whose program directory
 * and settings store path are passed as --program-dir and --registry. The command-line cases check
 * only the exit code and text. The headless cases either leave Servers unset and expect status 1,
 * or give a full configuration and then act as systemd's notification socket, as a second
 * instance, as the upstream and as the UDP receiver of the feed, before stopping the program and
 * reading its log.
 */
#include "common/RegistryStore.h"
#include "common/wire/FeedDatagram.h"
#include "common/RegistryKeys.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "tests/service/NotifySocket.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestEnvironment.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;
using namespace quellmark::ingest;

// Zintar as a service manager and the engine's launcher start it: from the command line,
// headless with systemd's notification socket, or with the launcher's argument.
class ZintarServiceTest : public QObject
{
    Q_OBJECT

private:
    // Returns the exit code, or -1 when the program is still running after 10 s; stdout and then
    // stderr are joined so a test can search for text printed on either.
    static int runToEnd(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(bareProgramEnvironment());
        process.start(QStringLiteral(ZINTAR_PROGRAM), arguments);
        if (!process.waitForFinished(10000))
            return -1;
        if (output)
            *output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitCode();
    }

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        // The expected version text is joined at compile time from the two literals.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Zintar " PROGRAM_VERSION;
        QTest::newRow("--help names the launcher's argument") << QStringList{"--help"} << 0 << "QmStart";
        // "Start" is not the launcher's argument QmStart, so it is refused with status 2.
        QTest::newRow("another argument") << QStringList{"Start"} << 2 << "unexpected argument 'Start'";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QByteArray printed;
        QCOMPARE(runToEnd(arguments, &printed), exitCode);
        QVERIFY2(printed.contains(output.toUtf8()), printed.constData());
    }

    void headless_withoutServers_endsWithStatusOne_andOneLineNamingTheValueAndTheStore()
    {
        TestEnvironment env;
        // Email is set and Servers is not, so Servers is the one value the program can name as
        // missing.
        RegistryStore().write(RegistryKeys::ZintarSettings, "Email", "relay@station.example");
        QByteArray printed;
        QCOMPARE(runToEnd({"--headless", "--program-dir", env.path("zintar"), "--registry", env.storePath()}, &printed),
                 1);
        QByteArrayList lines;
        // Trimming first keeps a trailing newline from adding an empty line; only lines beginning
        // with Zintar are counted, and other output is ignored.
        for (const QByteArray &line : printed.trimmed().split('\n')) {
            if (line.startsWith("Zintar"))
                lines.append(line);
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().contains("\"Servers\" under \"Software\\Quellmark\\Zintar\\Settings\" in the "
                                             "settings store " + env.storePath().toUtf8()),
                 printed.constData());
    }

    void headless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped()
    {
        TestEnvironment env;
        StandInUpstream upstream;
        QUdpSocket server;
        // Port 0 lets the system choose a free port, which is then stored as UdpPort.
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        {
            RegistryStore store;
            store.write(RegistryKeys::ZintarSettings, "Servers", upstream.entry());
            store.write(RegistryKeys::ZintarSettings, "Email", "relay@station.example");
            store.write(RegistryKeys::ZintarSettings, "PacketHost", "True");
            store.write(RegistryKeys::ZintarSettings, "UdpAddress", "127.0.0.1");
            store.write(RegistryKeys::ZintarSettings, "UdpPort", QString::number(server.localPort()));
        }
        NotifySocket notify(env.path("notify.sock"));
        QVERIFY(notify.bound());
        QProcessEnvironment environment = bareProgramEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(notify.path()));
        // systemd gives WATCHDOG_USEC in microseconds, so 400000 asks for a ping within 0.4 s,
        // well inside the 5 s wait for WATCHDOG=1.
        environment.insert("WATCHDOG_USEC", "400000");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ZINTAR_PROGRAM),
                      {"--headless", "--program-dir", env.path("zintar"), "--registry", env.storePath(), "QmStart"});
        QByteArrayList messages;
        // Each retry appends what the socket has received, so a message taken in an earlier poll
        // still counts.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("READY=1")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("WATCHDOG=1")), 5000);
        QVERIFY(upstream.waitForLink());
        upstream.send("\x01");
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(),
                                  messages.contains("STATUS=Receiving from " + upstream.entry().toUtf8()
                                                    + ": 0 products written, 0 damaged packets, loss 0%")),
                                 5000);

        // This uses the same program directory as the running instance, so it is expected to
        // refuse with the text on stderr yet exit with status 0.
        QProcess second;
        second.setProcessEnvironment(bareProgramEnvironment());
        second.start(QStringLiteral(ZINTAR_PROGRAM),
                     {"--headless", "--program-dir", env.path("zintar"), "--registry", env.storePath()});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("Zintar Is Already Running"), "no refusal");

        // On Unix terminate sends SIGTERM; the program must then exit normally with 0 and send the
        // end-of-feed datagram to the UDP server.
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingDatagrams(), 5000);
        QCOMPARE(server.receiveDatagram().data(), FeedDatagram::endOfFeed());
        const QStringList log = env.logMessages("zintar/ZtLog.txt", "Zintar");
        // Exactly two log messages are expected: the start line and the stop line, with nothing
        // between.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.constFirst().startsWith("Program Started - "));
        QCOMPARE(log.constLast(), "Program Stopped");
    }
};

QTEST_GUILESS_MAIN(ZintarServiceTest)
#include "tst_zintarservice.moc"
