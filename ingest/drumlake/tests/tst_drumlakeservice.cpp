/*
 * Runs the built Drumlake program as a child process in two ways. First it runs to completion with
 * plain arguments, and the test checks the exit code and the printed text. Then it runs headless,
 * with a fake systemd notification socket, a pseudo terminal as its serial line and a local UDP
 * socket as the feed's receiver. The headless test waits for the readiness, watchdog and status
 * messages, starts a second copy on the same program directory to see it refuse, then terminates
 * the first and checks the end-of-feed datagram and the log.
 */
#include "common/RegistryStore.h"
#include "common/wire/FeedDatagram.h"
#include "common/RegistryKeys.h"
#include "tests/service/NotifySocket.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/PseudoTerminalPair.h"
#include "tests/support/TestEnvironment.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;

// Drumlake as a service manager and the engine's launcher start it: from the command line,
// headless with systemd's notification socket, or with the launcher's argument.
class DrumlakeServiceTest : public QObject
{
    Q_OBJECT

private:
    // Gives -1 when the program has not finished within ten seconds, so a hung run fails the
    // comparison instead of blocking. Otherwise it gives the exit code and, when output is given,
    // fills it with standard output followed by standard error.
    static int runToEnd(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(bareProgramEnvironment());
        process.start(QStringLiteral(DRUMLAKE_PROGRAM), arguments);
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
        // The adjacent literals join at compile time, so this row expects whatever version the
        // build defines.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Drumlake " PROGRAM_VERSION;
        QTest::newRow("--help names the launcher's argument") << QStringList{"--help"} << 0 << "QmStart";
        // A stray argument ends the program with exit code 2; the check only needs the message to
        // appear somewhere in the printed text.
        QTest::newRow("another argument") << QStringList{"Start"} << 2 << "unexpected argument 'Start'";
        QTest::newRow("QmStart twice") << QStringList{"QmStart", "QmStart"} << 2 << "unexpected argument";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QByteArray printed;
        QCOMPARE(runToEnd(arguments, &printed), exitCode);
        // The printed text doubles as the failure message, so a mismatch shows what the program
        // actually said.
        QVERIFY2(printed.contains(output.toUtf8()), printed.constData());
    }

    void headless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped_data()
    {
        QTest::addColumn<QStringList>("launcher");
        QTest::newRow("by the service manager") << QStringList{};
        // Either list is appended to the headless arguments, so both rows run the same checks and
        // differ only by that trailing argument.
        QTest::newRow("by the launcher") << QStringList{"QmStart"};
    }
    void headless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped()
    {
        QFETCH(QStringList, launcher);
        TestEnvironment env;
        PseudoTerminalPair line(env.programDir());
        QUdpSocket server;
        // Port 0 lets the system pick a free port, which localPort() then hands to the stored
        // UdpPort.
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        {
            // The store is written in its own scope, which ends before the program starts and
            // reads it.
            RegistryStore store;
            store.write(RegistryKeys::HalvanePorts, "COM1", line.farEnd);
            store.write(RegistryKeys::DrumlakeSettings, "PacketHost", "True");
            store.write(RegistryKeys::DrumlakeSettings, "UdpAddress", "127.0.0.1");
            store.write(RegistryKeys::DrumlakeSettings, "UdpPort", QString::number(server.localPort()));
        }
        NotifySocket notify(env.path("notify.sock"));
        QVERIFY(notify.bound());
        QProcessEnvironment environment = bareProgramEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(notify.path()));
        // Asks for watchdog pings, which the test below waits for as "WATCHDOG=1".
        environment.insert("WATCHDOG_USEC", "400000");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(DRUMLAKE_PROGRAM),
                      QStringList{"--headless", "--program-dir", env.path("drumlake"), "--registry", env.storePath()}
                          + launcher);
        QByteArrayList messages;
        // The comma expression drains newly arrived messages into the accumulated list on every
        // retry, so a message read on an earlier try is still counted.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("READY=1")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("WATCHDOG=1")), 5000);
        // No baud rate is stored, so the line runs at 1200, and nothing has been received, so all
        // three figures are zero.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(),
                                  messages.contains("STATUS=Receiving on " + line.farEnd.toUtf8()
                                                    + " at 1200 baud: 0 products written, 0 damaged packets, loss 0%")),
                                 5000);

        // One Drumlake per program directory: a second start ends at once.
        QProcess second;
        second.setProcessEnvironment(bareProgramEnvironment());
        second.start(QStringLiteral(DRUMLAKE_PROGRAM),
                     {"--headless", "--program-dir", env.path("drumlake"), "--registry", env.storePath()});
        QVERIFY(second.waitForFinished(10000));
        // The refused second copy still ends with exit code 0; only its standard error shows the
        // refusal.
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("Drumlake Is Already Running"), "no refusal");

        // terminate() sends SIGTERM; a normal exit with code 0 shows the program shut down through
        // its own stop sequence.
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingDatagrams(), 5000);
        // The first datagram the server gets is the end-of-feed marker, since no packets were sent
        // during the run.
        QCOMPARE(server.receiveDatagram().data(), FeedDatagram::endOfFeed());
        const QStringList log = env.logMessages("drumlake/DlLog.txt", "Drumlake");
        // Exactly two entries: one start line and one stop line.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.constFirst().startsWith("Program Started - "));
        QCOMPARE(log.constLast(), "Program Stopped");
    }
};

QTEST_GUILESS_MAIN(DrumlakeServiceTest)
#include "tst_drumlakeservice.moc"
