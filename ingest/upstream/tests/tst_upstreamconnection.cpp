/*
 * Drives UpstreamConnection against local servers from StandInUpstream and, for refused connects,
 * RefusingTcpPort, checking the logon bytes, the stream, failover, server lists and the growing
 * pause. Each test configures the shared UpstreamServerList before start builds a fresh
 * connection. A Receiver connected to plainReceived shows what the stream becomes in the ingest
 * directory. Timed behaviour such as logon repeats, silence and pauses is moved on with
 * env->clock.advance, while socket traffic is awaited with QTRY and the wait helpers. Every log
 * line passes through recorder into log, so tests can compare exact log contents.
 */
#include "common/wire/InvertBytes.h"
#include "ingest/receive/Receiver.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/upstream/UpstreamConnection.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "server/clients/ClientIdentification.h"
#include "tests/support/FreePorts.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

// Two products of different lengths and fill bytes, so interleaved blocks can be told apart; the
// names become the file names in the ingest directory.
const QString Email = QStringLiteral("ops@station.example");
const QString NameA = QStringLiteral("ZFPOAXNE.TXT");
const QByteArray ProductA = PacketStream::text(2500, 'A');
const QString NameB = QStringLiteral("WFUSFOCA.TXT");
const QByteArray ProductB = PacketStream::text(1500, 'a');

// Built here rather than through UpstreamLogon::text, so a change in the logon format fails the
// test.
QByteArray logon()
{
    return InvertBytes("ByteBlast Client|NM-" + Email.toLatin1() + "|V1");
}

// Block n of product A or B.
QByteArray blockOf(const QString &name, qint32 n)
{
    // Any name other than NameA picks product B.
    return PacketStream::packet(name, name == NameA ? ProductA : ProductB, n);
}

// Each way a server can be left in failover, from a refused connect to a name that does not
// resolve.
enum class Failure { Refuses, ClosesAtOnce, Resets, GoesAway, Silent, NameNotFound };

} // namespace

Q_DECLARE_METATYPE(Failure)

class UpstreamConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    // A fresh environment, log and server list for each test, with a silence limit of 30 s.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        log.clear();
        servers = std::make_unique<UpstreamServerList>(recorder());
        settings = {Email, 30};
    }
    void cleanup()
    {
        // The connection goes first because it holds a reference to the server list.
        connection.reset();
        servers.reset();
        env.reset();
    }

    void logon_atOnceAndEveryFiveMinutes_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6);
    }

    void logon_atOnceAndEveryFiveMinutes()
    {
        QFETCH(QHostAddress, address);
        StandInUpstream upstream(address);
        servers->setConfigured(upstream.entry());
        // An hour of allowed silence keeps checkSilence from leaving during the two five-minute
        // advances below.
        settings.silenceSeconds = 3600;
        start();
        QVERIFY(upstream.waitForReceived(logon().size()));
        QCOMPARE(upstream.received(), logon());
        // Our own server reads the logon with the e-mail address as the client's identity.
        const QByteArray decoded = InvertBytes(upstream.received());
        QVERIFY(pellador::ClientIdentification::isComplete(decoded));
        const pellador::ClientIdentification identification(decoded);
        QVERIFY(identification.valid);
        QCOMPARE(identification.identity, Email);
        QCOMPARE(connection->status().state, UpstreamState::LoggedOn);
        QCOMPARE(connection->status().server, upstream.entry());

        // One millisecond short of RepeatMs, plus a short real wait, must bring no second logon;
        // the last millisecond does.
        env->clock.advance(UpstreamLogon::RepeatMs - 1);
        QTest::qWait(100);
        QCOMPARE(upstream.received(), logon());
        env->clock.advance(1);
        QVERIFY(upstream.waitForReceived(2 * logon().size()));
        env->clock.advance(UpstreamLogon::RepeatMs);
        QVERIFY(upstream.waitForReceived(3 * logon().size()));
        QCOMPARE(upstream.received(), logon().repeated(3));
        // All three logons arrive over the one connection.
        QCOMPARE(upstream.linksTaken(), 1);
    }

    // Interleaved products arrive whole, byte for byte with their dates; a damaged block is
    // logged and left, and nothing partial or fill reaches the ingest directory.
    void stream_becomesProducts()
    {
        StandInUpstream upstream;
        servers->setConfigured(upstream.entry());
        start();
        Receiver receiver(receiveSettings(), recorder());
        connect(connection.get(), &UpstreamConnection::plainReceived, &receiver, &Receiver::feed);
        QVERIFY(upstream.waitForLink());

        // A damaged copy of block 2 of A comes before its good copy, and a fill packet comes last;
        // neither the damage nor the fill may leave a file.
        const QByteArray stream = blockOf(NameA, 1) + blockOf(NameB, 1) + PacketStream::damaged(blockOf(NameA, 2))
            + blockOf(NameB, 2) + blockOf(NameA, 2) + blockOf(NameA, 3)
            + PacketStream::packet(QStringLiteral("FILLFILE.TXT"), "fill", 1);
        // 777-byte slices split packets across reads, so every stage has to cope with any piece
        // boundary.
        for (qsizetype at = 0; at < stream.size(); at += 777)
            upstream.send(stream.mid(at, 777));
        QTRY_COMPARE(receiver.counts().productsWritten, 2);
        const QDir ingest(receiveSettings().ingestPath);
        // The listing is sorted by name, not by the order of completion.
        QCOMPARE(ingest.entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{NameB, NameA}));
        verifyProduct(NameA, ProductA);
        verifyProduct(NameB, ProductB);
        QCOMPARE(receiver.counts().damagedPackets, 1);
        QCOMPARE(connection->status().state, UpstreamState::Receiving);
        // Only one Upstream line, since there is no failure and no server list along the way.
        QCOMPARE(log.filter(QStringLiteral("Upstream: ")),
                 QStringList{QStringLiteral("Upstream: Receiving from %1").arg(upstream.entry())});
        QVERIFY(log.contains(QStringLiteral("Receive: Damaged packet ZFPOAXNE.TXT 2/3 checksum")));
    }

    // Half a packet, then a reset: the product completes from the next server, written once.
    void resetInsideProduct_completesFromTheNextServer()
    {
        StandInUpstream first;
        StandInUpstream next;
        servers->setConfigured(first.entry() + u'|' + next.entry());
        start();
        Receiver receiver(receiveSettings(), recorder());
        connect(connection.get(), &UpstreamConnection::plainReceived, &receiver, &Receiver::feed);
        QVERIFY(first.waitForLink());
        // Block 1 plus the first 500 bytes of block 2, so only block 1 counts as a good packet
        // before the reset.
        first.send(blockOf(NameA, 1) + blockOf(NameA, 2).left(500));
        QTRY_COMPARE(receiver.counts().goodPackets, 1);
        first.resetLink();
        QVERIFY(next.waitForLink());
        // The next server sends block 2 whole and block 3 twice; the product must still be written
        // only once.
        next.send(blockOf(NameA, 2) + blockOf(NameA, 3) + blockOf(NameA, 3));
        QTRY_COMPARE(receiver.counts().productsWritten, 1);
        QCOMPARE(QDir(receiveSettings().ingestPath).entryList(QDir::Files | QDir::Hidden), QStringList{NameA});
        verifyProduct(NameA, ProductA);
    }

    // A server list names another server; when the first goes away, the learnt one serves.
    void serverList_addsServerTriedWhenTheFirstGoes()
    {
        StandInUpstream first;
        // The learnt server listens on the IPv6 loopback, so learning and connecting through an
        // IPv6 entry are both exercised.
        StandInUpstream learnt{QHostAddress(QHostAddress::LocalHostIPv6)};
        servers->setConfigured(first.entry());
        start();
        QSignalSpy learntChanged(connection.get(), &UpstreamConnection::learntServersChanged);
        QVERIFY(first.waitForLink());
        // The list also names the configured server, which learn leaves out, so exactly one server
        // is learnt.
        first.sendServerList({first.entry(), learnt.entry()});
        QTRY_COMPARE(learntChanged.size(), 1);
        QCOMPARE(learntChanged.first().first().toString(), learnt.entry());
        QCOMPARE(connection->status().known.size(), 2);
        QCOMPARE(connection->status().known.last().text(), learnt.entry());

        // First stops listening before it closes, so it cannot take the connection back, and the
        // next index is the learnt server.
        first.stopListening();
        first.closeLink();
        QVERIFY(learnt.waitForReceived(logon().size()));
        QCOMPARE(learnt.received(), logon());
        learnt.send(blockOf(NameA, 1));
        QTRY_COMPARE(connection->status().state, UpstreamState::Receiving);
        QCOMPARE(connection->status().server, learnt.entry());
        // Exactly four lines: connecting to the learnt server and logging on to it add no lines of
        // their own.
        QCOMPARE(log, (QStringList{QStringLiteral("Upstream: Receiving from %1").arg(first.entry()),
                                   QStringLiteral("Upstream: Server list: 1 servers learnt"),
                                   QStringLiteral("Upstream: Lost %1: The remote host closed the connection").arg(first.entry()),
                                   QStringLiteral("Upstream: Receiving from %1").arg(learnt.entry())}));
    }

    void failover_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason");
        // The reasons are the socket's error strings, except the silence reason, which comes from
        // checkSilence.
        QTest::newRow("refuses") << Failure::Refuses << "Connection refused";
        QTest::newRow("closes at once") << Failure::ClosesAtOnce << "The remote host closed the connection";
        QTest::newRow("resets") << Failure::Resets << "The remote host closed the connection";
        QTest::newRow("goes away") << Failure::GoesAway << "The remote host closed the connection";
        QTest::newRow("silent") << Failure::Silent << "sent nothing for 30 s";
        QTest::newRow("name not found") << Failure::NameNotFound << "Host not found";
    }

    // A server that fails is left for the next, with one log line.
    void failover()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, reason);
        RefusingTcpPort refusing;
        StandInUpstream failing;
        StandInUpstream next;
        QString failingEntry = failing.entry();
        if (failure == Failure::Refuses)
            failingEntry = UpstreamServer{QStringLiteral("127.0.0.1"), refusing.port()}.text();
        if (failure == Failure::NameNotFound)
            failingEntry = QStringLiteral("no-such-host.invalid:1000");
        if (failure == Failure::ClosesAtOnce)
            failing.setClosesAtOnce(true);
        servers->setConfigured(failingEntry + u'|' + next.entry());
        start();

        // These failures happen after the logon, so the connection must reach the failing server
        // first.
        if (failure == Failure::Resets || failure == Failure::GoesAway || failure == Failure::Silent)
            QVERIFY(failing.waitForReceived(logon().size()));
        if (failure == Failure::Resets)
            failing.resetLink();
        if (failure == Failure::GoesAway) {
            failing.send(blockOf(NameA, 1));
            QTRY_COMPARE(connection->status().state, UpstreamState::Receiving);
            failing.stopListening();
            failing.closeLink();
        }
        if (failure == Failure::Silent) {
            // Only the clock leaves a silent server, with its log line as it does.
            env->clock.advance(29'999);
            // At 29 999 ms of 30 000 there is no line and no move to next; the last millisecond
            // leaves with "sent nothing for 30 s", because the state is LoggedOn, not Connecting.
            QVERIFY(log.filter(reason).isEmpty());
            QCOMPARE(next.linksTaken(), 0);
            env->clock.advance(1);
        }
        QVERIFY(next.waitForReceived(logon().size()));
        QCOMPARE(next.received(), logon());
        QCOMPARE(connection->status().server, next.entry());
        // Only a server that had sent is logged as Lost.
        const QString left = failure == Failure::GoesAway
            ? QStringLiteral("Upstream: Lost %1: %2").arg(failingEntry, reason)
            : QStringLiteral("Upstream: %1: %2").arg(failingEntry, reason);
        QCOMPARE(log.filter(QStringLiteral("Upstream: ")).last(), left);
    }

    // A round in which no server sends is followed by a pause that grows to two minutes; the
    // log names each failure and the pause once, not every round.
    void failedRounds_pauseLongerEachTime()
    {
        RefusingTcpPort one;
        RefusingTcpPort two;
        const QString first = UpstreamServer{QStringLiteral("127.0.0.1"), one.port()}.text();
        const QString second = UpstreamServer{QStringLiteral("127.0.0.1"), two.port()}.text();
        servers->setConfigured(first + u'|' + second);
        start();
        // Each pause doubles from 5 s and stops at 120 s: 80 doubled is 160, which is capped to
        // 120.
        for (const int pause : {5, 10, 20, 40, 80, 120, 120}) {
            QTRY_COMPARE(connection->status().state, UpstreamState::Waiting);
            QCOMPARE(connection->status().pauseSeconds, pause);
            QCOMPARE(connection->status().server, QString());
            // One millisecond short of the pause the connection still waits; the last millisecond
            // starts the next round.
            env->clock.advance(pause * 1000 - 1);
            QCOMPARE(connection->status().state, UpstreamState::Waiting);
            env->clock.advance(1);
            QVERIFY(connection->status().state != UpstreamState::Waiting);
        }
        // Seven rounds give only three lines: each refusal once per server and the pause once.
        QCOMPARE(log, (QStringList{QStringLiteral("Upstream: %1: Connection refused").arg(first),
                                   QStringLiteral("Upstream: %1: Connection refused").arg(second),
                                   QStringLiteral("Upstream: No upstream server sends; trying again, the first time in 5 s")}));

        StandInUpstream serving;
        // Changed while the connection runs; tryServer reads the order afresh, so serving is
        // reached in the round under way.
        servers->setConfigured(first + u'|' + serving.entry());
        QVERIFY(serving.waitForLink());
        serving.send(blockOf(NameA, 1));
        QTRY_COMPARE(connection->status().state, UpstreamState::Receiving);
        // stop aborts the socket, so serving sees its link go.
        connection->stop();
        QCOMPARE(connection->status().state, UpstreamState::Stopped);
        QCOMPARE(connection->status().server, QString());
        QTRY_VERIFY(!serving.hasLink());
    }

private:
    void start()
    {
        // A new connection each time, built on the list the test has configured.
        connection = std::make_unique<UpstreamConnection>(*servers, settings, recorder());
        connection->start();
    }

    ReceiveSettings receiveSettings() const
    {
        ReceiveSettings receive;
        // Paths under the test environment; only the ingest directory is created here.
        receive.ingestPath = env->path(QStringLiteral("RxFiles"));
        receive.spoolPath = env->path(QStringLiteral("RxSpool"));
        QDir().mkpath(receive.ingestPath);
        return receive;
    }

    // The product's file holds its bytes and carries the date of its packets.
    void verifyProduct(const QString &name, const QByteArray &product) const
    {
        const QString path = QDir(receiveSettings().ingestPath).filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), product);
        // The file's modification time, in UTC, must equal PacketStream::sentAt.
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), PacketStream::sentAt());
    }

    ReceiveLog recorder()
    {
        // Lines take the form "source: message", which the tests filter and compare.
        return [this](const QString &source, const QString &message) { log << source + ": " + message; };
    }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<UpstreamServerList> servers;
    std::unique_ptr<UpstreamConnection> connection;
    UpstreamSettings settings;
    QStringList log;
};

// A test main that needs no GUI application.
QTEST_GUILESS_MAIN(UpstreamConnectionTest)
#include "tst_upstreamconnection.moc"
