/*
 * Drives a running server's command port through local TCP clients. The tests check the greeting,
 * the log lines, the EndAllNow shutdown, and how idle connections and floods are handled. Each
 * test builds a fresh TestEnvironment and ServerUnderTest. CommandConnection gathers all the
 * server writes so that replies can be compared whole. The test clock is advanced explicitly where
 * idle timeouts matter, so those waits do not hang on wall time.
 */
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/hostlink/HostLinkState.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

QString commandLine(const QString &message)
{
    return serverLogLine(QStringLiteral("Command"), message);
}

// A local program on the command port, keeping what the server says.
struct CommandConnection
{
    explicit CommandConnection(quint16 port)
    {
        // Every chunk is appended, so said holds all the server has written on this connection.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { said += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool waitFor(const QByteArray &text)
    {
        // Waits up to 5 s for an exact match; any bytes beyond the expected text fail it as well.
        return QTest::qWaitFor([&] { return said == text; }, 5000);
    }
    void send(const QByteArray &text)
    {
        socket.write(text);
        // Pushes the bytes out without waiting for the event loop.
        socket.flush();
    }

    QTcpSocket socket;
    QByteArray said;
};

const QByteArray Greeting = "You are connected to 127.0.0.1\r\n";

} // namespace

class CommandPortTest : public QObject
{
    Q_OBJECT

private slots:
    void twoConnections_eachGreetedAndLogged()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        CommandConnection first(s.commandPort);
        CommandConnection second(s.commandPort);
        QVERIFY(first.waitFor(Greeting));
        QVERIFY(second.waitFor(Greeting));
        // Both connections are held at once.
        QCOMPARE(s.server.commandListener().connectionCount(), 2);
        first.socket.disconnectFromHost();
        // QTRY because the server learns of the close through its own event loop.
        QTRY_COMPARE(s.server.commandListener().connectionCount(), 1);
        // Two connect lines and one disconnect line, in that order, with no other command-port
        // lines.
        QCOMPARE(serverLogLines(env).filter("Command"),
                 QStringList({commandLine("Command Port connect by 127.0.0.1"),
                              commandLine("Command Port connect by 127.0.0.1"),
                              commandLine("Command Port Disconnected - 127.0.0.1")}));
    }

    void endAllNow_repliesStopsEverythingAndEndsTheProgram()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        // A client, the host-master link and running timers give the shutdown something of each
        // kind to stop.
        s.server.startTimers();
        QSignalSpy ended(&s.server, &PelladorServer::shutdownGranted);
        CommandConnection command(s.commandPort);
        QVERIFY(command.waitFor(Greeting));
        command.send("EndAllNow");
        // The reply follows the greeting on the same connection.
        QVERIFY(command.waitFor(Greeting + "127.0.0.1 Shutting Down Now\r\n"));
        // shutdownGranted has fired exactly once by the time the reply has arrived.
        QCOMPARE(ended.size(), 1);
        QTRY_VERIFY(client->isClosed());
        QCOMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        QVERIFY(!s.server.feed().isActive());
        QVERIFY(!s.server.loop().isRunning());
        const QStringList log = serverLogLines(env);
        // The End Program line is the last log line of all.
        QCOMPARE(log.last(), commandLine("End Program received from Command Port"));
        QVERIFY(log.indexOf(serverLogLine("Host", "Host Master disconnected.")) < log.size() - 1);
    }

    void otherTexts_doNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Only the exact bytes EndAllNow act: a line end, small letters, a trailing blank or
        // leading text each leave the server running.
        QTest::newRow("with a line end") << QByteArray("EndAllNow\r\n");
        QTest::newRow("in small letters") << QByteArray("endallnow");
        QTest::newRow("with a blank") << QByteArray("EndAllNow ");
        QTest::newRow("after other text") << QByteArray("xEndAllNow");
    }
    void otherTexts_doNothing()
    {
        QFETCH(QByteArray, text);
        TestEnvironment env;
        ServerUnderTest s(env);
        QSignalSpy ended(&s.server, &PelladorServer::shutdownGranted);
        CommandConnection command(s.commandPort);
        QVERIFY(command.waitFor(Greeting));
        command.send(text);
        // Gives the server 200 ms of real time to react before checking that it did not.
        QTest::qWait(200);
        QCOMPARE(ended.size(), 0);
        // Nothing beyond the greeting was written, and the connection stays open.
        QCOMPARE(command.said, Greeting);
        QCOMPARE(command.socket.state(), QAbstractSocket::ConnectedState);
        QVERIFY(s.server.feed().isActive());
        QVERIFY(serverLogLines(env).filter("End Program").isEmpty());
    }

    // Idle local connections cannot lock the operator out: each goes after a few seconds.
    void idleConnections_areClosedSoTheCommandGetsIn()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        std::vector<std::unique_ptr<CommandConnection>> idle;
        // Fills every slot the listener allows, each connection greeted before the next is opened.
        for (int n = 0; n < CommandListener::MaxConnections; ++n) {
            idle.push_back(std::make_unique<CommandConnection>(s.commandPort));
            QVERIFY(idle.back()->waitFor(Greeting));
        }
        CommandConnection turnedAway(s.commandPort);
        // One more is closed without a greeting.
        QTRY_COMPARE(turnedAway.socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(turnedAway.said.isEmpty());
        // Only the clock closes an idle connection, and the listener lets it go as it closes it.
        env.clock.advance(CommandListener::CommandWaitMs - 1);
        // One millisecond short of CommandWaitMs keeps them all; the last millisecond closes every
        // idle one.
        QCOMPARE(s.server.commandListener().connectionCount(), CommandListener::MaxConnections);
        env.clock.advance(1);
        for (const auto &connection : idle)
            QTRY_COMPARE(connection->socket.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(s.server.commandListener().connectionCount(), 0);
        // With the slots freed, a new connection can still shut the server down.
        CommandConnection command(s.commandPort);
        QVERIFY(command.waitFor(Greeting));
        command.send("EndAllNow");
        QVERIFY(command.waitFor(Greeting + "127.0.0.1 Shutting Down Now\r\n"));
    }

    void connectionFlood_clientsStillServed()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        QByteArray served;
        // Opens 200 raw connections. At every 20th one, packet n/20 is fed and the clock ticked to
        // 10:00:0n/20, so ten packets are interleaved with the flood.
        for (int n = 1; n <= 200; ++n) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, s.commandPort);
            if (n % 20 == 0) {
                const QByteArray packet = emwinPacket("FLOODTST.TXT", n / 20, 10);
                s.server.feed().accept(feedDatagram('R', 0, n / 20, packet));
                s.tickAt(QTime(10, 0, n / 20));
                served += packet;
            }
            // Lets the server accept connections and serve the client between connects.
            QCoreApplication::processEvents();
        }
        // The client receives every packet, in order, despite the flood.
        QTRY_COMPARE(client->decoded(), served);
        QVERIFY(!client->isClosed());
        // The listener is left holding exactly its maximum.
        QCOMPARE(s.server.commandListener().connectionCount(), CommandListener::MaxConnections);
    }
};

QTEST_GUILESS_MAIN(CommandPortTest)
#include "tst_commandport.moc"
