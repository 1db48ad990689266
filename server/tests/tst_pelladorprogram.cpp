/*
 * Runs the built server as a separate process, with TestEnvironment providing the program
 * directory and the store. The tests check three ways it ends: on its own when unconfigured, on
 * SIGTERM through terminate, and on the command port's EndAllNow. Each test writes the store with
 * writeStore, starts the process and waits for a visible sign: the start line in BBLog.txt, an
 * accepted client connection, or the command port's greeting. It then stops the program and reads
 * BBLog.txt and the store's Screen and Settings keys to see what the shutdown left behind.
 */
#include "tests/support/FreePorts.h"
#include "common/RegistryStore.h"
#include "server/core/ServerSettingNames.h"
#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

// Only the ports, so that the test never meets a port in use; a configured server also
// has its feeding program and its location.
void writeStore(quint16 commandPort, bool configured)
{
    // Every port except the command port is a fresh free one; the caller passes the command port
    // so it can connect to it later.
    RegistryStore store;
    store.write(ServerKeys::Settings, ServerValue::TCPPort, QString::number(freeTcpPort()));
    store.write(ServerKeys::Settings, ServerValue::UdpPort, QString::number(freeUdpPort()));
    store.write(ServerKeys::Settings, ServerValue::CommandPort, QString::number(commandPort));
    store.write(ServerKeys::Settings, ServerValue::HostMasterPort, QString::number(freeTcpPort()));
    // Without the location the program stops at its location prompt, and the unconfigured test row
    // relies on exactly that.
    if (configured) {
        store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, "True");
        store.write(ServerKeys::Settings, ServerValue::Location, "Smoke Test - Springfield, Illinois");
    }
}

// Tries until the program listens on the port, as a client would.
bool connectLocal(QTcpSocket &socket, quint16 port)
{
    // Aborting first drops any earlier failed attempt, so each retry under
    // QTRY_VERIFY_WITH_TIMEOUT starts a new connection that waits at most one second.
    socket.abort();
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

} // namespace

// The real program, started offscreen on its own program directory and store, and stopped
// the way a service manager stops it.
class PelladorProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void start_thenSigterm_stopsCleanly_data()
    {
        // Each row runs the test once; configured decides whether writeStore adds the feeding
        // program and the location.
        QTest::addColumn<bool>("configured");
        QTest::newRow("fresh store: nobody offscreen to give the location") << false;
        QTest::newRow("configured: serving") << true;
    }
    void start_thenSigterm_stopsCleanly()
    {
        QFETCH(bool, configured);
        TestEnvironment env;
        writeStore(freeTcpPort(), configured);
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(PELLADOR_PROGRAM, {});
        QVERIFY(program.waitForStarted(10000));
        if (!configured) {
            // The location prompt cannot be answered without a screen: the program says
            // why on standard error and ends by itself.
            QVERIFY(program.waitForFinished(20000));
            // Ending on its own after the warning still counts as a normal exit with code 0.
            QCOMPARE(program.exitCode(), 0);
            const QByteArray said = program.readAllStandardError();
            QVERIFY2(said.contains("Warning: ") && said.contains("Enter the location of this server"), said.constData());
            return;
        }
        // The start entry in the log is the sign that startup got far enough; up to 20 seconds are
        // allowed.
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("BBLog.txt").contains("Program Started - "), 20000);
        // Let it reach its event loop.
        QTest::qWait(300);
        // On Unix terminate sends SIGTERM, and the checks below hold only if the program turns it
        // into its normal shutdown.
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList log = env.readLines("BBLog.txt");
        // The stop entry must be the very last line: nothing may be logged after it.
        QVERIFY2(log.last().endsWith("Pellador     Program Stopped"), qPrintable(log.join('\n')));
        // A MainState of 0 means the window state was saved as normal, so the main window existed;
        // the headless test expects it unset.
        QCOMPARE(RegistryStore().read(ServerKeys::Screen, "MainState", "unset"), "0");
    }

    // Headless, the server runs without its main window: it serves, stops cleanly, and
    // has no window placement to keep.
    void headless_startsAndStopsWithoutAMainWindow()
    {
        TestEnvironment env;
        writeStore(freeTcpPort(), true);
        // The client port is read back from the store because writeStore chose it there.
        const auto clientPort = quint16(RegistryStore().read(ServerKeys::Settings, ServerValue::TCPPort, {}).toUInt());
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(PELLADOR_PROGRAM, {"--headless"});
        QVERIFY(program.waitForStarted(10000));
        QTcpSocket client;
        // Being able to connect is the sign that it is serving, since there is no main window to
        // wait for.
        QTRY_VERIFY_WITH_TIMEOUT(connectLocal(client, clientPort), 20000);
        client.abort();
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList log = env.readLines("BBLog.txt");
        QVERIFY2(log.first().contains("Pellador     Program Started - "), qPrintable(log.join('\n')));
        QVERIFY2(log.last().endsWith("Pellador     Program Stopped"), qPrintable(log.join('\n')));
        // The program writes Public under Settings itself; both serving tests expect True.
        QCOMPARE(RegistryStore().read(ServerKeys::Settings, "Public", "unset"), "True");
        // Without a window there is no placement to save, so MainState is never written.
        QCOMPARE(RegistryStore().read(ServerKeys::Screen, "MainState", "unset"), "unset");
    }

    void endAllNow_onTheCommandPort_endsAfterTheNormalShutdown()
    {
        TestEnvironment env;
        const quint16 commandPort = freeTcpPort();
        writeStore(commandPort, true);
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(PELLADOR_PROGRAM, {});
        QVERIFY(program.waitForStarted(10000));
        QTcpSocket command;
        QTRY_VERIFY_WITH_TIMEOUT(connectLocal(command, commandPort), 20000);
        QByteArray said;
        // Reads pile up in said until the whole greeting is there, since it may arrive in several
        // pieces.
        QTRY_COMPARE_WITH_TIMEOUT(said += command.readAll(), QByteArray("You are connected to 127.0.0.1\r\n"), 10000);
        // The command is sent as bare text with no line end.
        command.write("EndAllNow");
        QVERIFY(command.waitForBytesWritten(5000));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The farewell may still be in flight after the process ends; this wait picks it up, and a
        // timeout leaves readAll empty.
        command.waitForReadyRead(1000);
        // The server answers before shutting down, so the greeting and the farewell are the whole
        // conversation.
        QCOMPARE(said + command.readAll(), QByteArray("You are connected to 127.0.0.1\r\n"
                                                      "127.0.0.1 Shutting Down Now\r\n"));
        const QStringList log = env.readLines("BBLog.txt");
        // The pattern must match a whole line; an index above zero means the command was logged
        // after at least one earlier line.
        const qsizetype commanded = log.indexOf(QRegularExpression(".*Command      End Program received from Command Port$"));
        QVERIFY2(commanded > 0, qPrintable(log.join('\n')));
        QVERIFY2(log.last().endsWith("Pellador     Program Stopped"), qPrintable(log.join('\n')));
        QCOMPARE(RegistryStore().read(ServerKeys::Screen, "MainState", "unset"), "0");
        // A stored MainWidth shows the placement was saved on this shutdown path as well.
        QVERIFY(RegistryStore().read(ServerKeys::Screen, "MainWidth", "unset") != "unset");
        QCOMPARE(RegistryStore().read(ServerKeys::Settings, "Public", "unset"), "True");
    }
};

// The test process needs no GUI; only the child program has a window.
QTEST_GUILESS_MAIN(PelladorProgramTest)
#include "tst_pelladorprogram.moc"
