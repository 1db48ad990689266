/*
 * Drives ClientSessions through real loopback sockets: each test builds a Sessions fixture,
 * connects ByteBlasterClient or PlainClient sockets, then checks the slot records, the status
 * label, the log lines and the client list. Settings reach the sessions through lambdas, so a test
 * can change them at any point and the next decision uses the new value. A logon is judged only
 * once the test moves the environment's clock by LogonCollector::WindowMs, directly or through
 * endLogonWindow. The capacity tests expect a refused client to receive the server lists before
 * its stream ends. The sending tests check which slots get each packet and that a client that
 * never reads is dropped while others still get everything.
 */
#include "common/LabelBoard.h"
#include "common/wire/InvertBytes.h"
#include "server/clients/ClientSessions.h"
#include "server/clients/ServerLabels.h"
#include "server/clients/ServerLists.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/testsupport/ServerTestLog.h"
#include "tests/support/FreePorts.h"
#include "tests/support/TestEnvironment.h"

#include <QRandomGenerator>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

// Tests cut this logon at fixed offsets: left(20) ends just after "|NM-", left(21) adds the first
// identity character, left(12) stops inside the program name and left(24) stops inside the
// identity.
const QByteArray Logon = "ByteBlast Client|NM-someone@example.org|V2";

// Client sessions on a free port, logging to the test's BBLog.txt.
struct Sessions
{
    // The lambdas capture this and read the fields on each call, so a test may assign maxUsers,
    // logActivity or perAddress after construction. sessions is declared after labels and lists,
    // so both are built before it receives them.
    explicit Sessions(TestEnvironment &env)
        : log(env)
        , sessions({[this] { return maxUsers; }, [this] { return logActivity; }, [this] { return perAddress; }}, labels,
                   lists)
    {
        // The port is set before listening starts; port() reads it back from the listener.
        sessions.listener().setLocalPort(freeTcpPort());
        sessions.listener().startListening();
    }

    quint16 port() { return sessions.listener().localPort(); }
    // reads is passed on to connectClient; the stalled-client test passes false for a client that
    // never reads.
    std::unique_ptr<ByteBlasterClient> connect(bool reads = true,
                                               const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost))
    {
        // Connects to the given server address, so the per-address tests can pick either loopback
        // family.
        return connectClient(sessions.listener(), reads, serverAddress);
    }
    // Whole-line match through QStringList::contains; tests that need a prefix or a count use
    // lines().filter instead.
    bool logged(const QString &line) const { return log.lines().contains(line); }
    // Ends the window of the logon a client has sent, once its first bytes are in.
    bool endLogonWindow(TestEnvironment &env)
    {
        // Waits up to five seconds for a pending clock callback, which shows the logon's bytes
        // have arrived and opened a window. Advancing before that would let the window's time pass
        // while nothing waits on it.
        if (!QTest::qWaitFor([&env] { return env.clock.pendingCallbacks() > 0; }, 5000))
            return false;
        env.clock.advance(LogonCollector::WindowMs);
        return true;
    }

    // Defaults match the capacity test: ten clients fill the server and the eleventh is refused.
    // perAddress 0 is the "no limit" row of the per-address test.
    int maxUsers = 10;
    bool logActivity = true;
    int perAddress = 20;
    ServerTestLog log;
    LabelBoard labels;
    ServerLists lists;
    ClientSessions sessions;
};

// A client on a plain socket, which tells a clean end of the stream from a reset.
class PlainClient
{
public:
    // Blocking connect; the result is kept in m_connected rather than checked here, so a failed
    // connect shows up as a failed QVERIFY in the test.
    explicit PlainClient(quint16 port)
        : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in server = {};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0;
    }
    ~PlainClient() { close(m_fd); }

    bool connected() const { return m_connected; }
    // A failed QCOMPARE here records the failure and returns from send only; the calling test then
    // goes on.
    void send(const QByteArray &bytes) { QCOMPARE(write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size()); }

    // Reads until the server ends the stream: 0 for a clean close, else the error number.
    int readToEnd()
    {
        // Non-blocking only from here on, so send still blocks until the kernel takes the logon.
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        // Stays ETIMEDOUT if five seconds pass with neither an end of stream nor an error.
        int outcome = ETIMEDOUT;
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                char buffer[4096];
                for (;;) {
                    const ssize_t got = read(m_fd, buffer, sizeof buffer);
                    if (got > 0) {
                        received.append(buffer, got);
                        continue;
                    }
                    // EAGAIN means nothing more has arrived yet; returning false lets qWaitFor run
                    // the event loop and try again.
                    if (got < 0 && errno == EAGAIN)
                        return false;
                    // read returning 0 is an orderly close and gives 0; any other failure, such as
                    // a reset, gives its errno. Bytes read before either are kept in received.
                    outcome = got == 0 ? 0 : errno;
                    return true;
                }
            },
            5000);
        return outcome;
    }

    // Accumulates over every read of readToEnd.
    QByteArray received;

private:
    int m_fd;
    bool m_connected = false;
};

} // namespace

class ClientSessionsTest : public QObject
{
    Q_OBJECT

private slots:
    void connect_fillsSlotShowsStatusAndLogsWhenAsked_data()
    {
        QTest::addColumn<bool>("logActivity");
        QTest::newRow("logging activity") << true;
        QTest::newRow("quiet") << false;
    }
    // The status label is set in both rows; only the connect and disconnect log lines depend on
    // logActivity.
    void connect_fillsSlotShowsStatusAndLogsWhenAsked()
    {
        QFETCH(bool, logActivity);
        TestEnvironment env;
        Sessions s(env);
        s.logActivity = logActivity;
        auto client = s.connect();
        QVERIFY(client);
        // Slots are numbered from 1, and record(n) reports 0 as the connectionId of a free slot.
        QCOMPARE(s.sessions.record(1).connectionId, 1);
        QCOMPARE(s.sessions.record(1).verified, false);
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Connected Client # 1");
        QCOMPARE(s.logged("Client       Connect from 127.0.0.1 on Socket 1"), logActivity);
        client->socket().disconnectFromHost();
        // QTRY because the disconnect reaches the server through the event loop.
        QTRY_COMPARE(s.sessions.record(1).connectionId, 0);
        QCOMPARE(s.logged("Client       Disconnected from 127.0.0.1 on Socket 1"), logActivity);
    }

    void connect_takesLowestFreeId()
    {
        TestEnvironment env;
        Sessions s(env);
        auto first = s.connect();
        auto second = s.connect();
        auto third = s.connect();
        QVERIFY(first && second && third);
        QCOMPARE(s.sessions.record(3).connectionId, 3);
        // Freeing slot 2 in the middle shows the next id is the lowest free one, not the next
        // after the highest.
        second->socket().disconnectFromHost();
        QTRY_COMPARE(s.sessions.record(2).connectionId, 0);
        // Waits for the listener to count the closed socket too, so the fourth client is not
        // refused or numbered before slot 2 is really free.
        QTRY_COMPARE(s.sessions.listener().connectionCount(), 2);
        auto fourth = s.connect();
        QVERIFY(fourth);
        QCOMPARE(s.sessions.record(2).connectionId, 2);
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Connected Client # 2");
    }

    void identification_shorterThan21_disconnects_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("20 characters") << 20 << true;
        QTest::newRow("1 character") << 1 << true;
        QTest::newRow("21 characters") << 21 << false;
    }
    // 20 characters are dropped and 21 kept, so the shortest identification accepted is 21
    // characters long.
    void identification_shorterThan21_disconnects()
    {
        QFETCH(int, length);
        QFETCH(bool, dropped);
        TestEnvironment env;
        Sessions s(env);
        auto client = s.connect();
        QVERIFY(client);
        client->sendLogon(Logon.left(length));
        QVERIFY(s.endLogonWindow(env));
        if (dropped) {
            QTRY_VERIFY(client->isClosed());
            QVERIFY(s.logged("Client       Invalid Identification 127.0.0.1 on Socket 1"));
            QCOMPARE(s.sessions.record(1).connectionId, 0);
            QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Disconnect Client # 1");
        } else {
            // A kept identification adds one row to the client list.
            QTRY_COMPARE(s.sessions.clientList().rowCount(), 1);
            QVERIFY(!client->isClosed());
        }
    }

    void identification_valid_listedOnceAndSurvivesVerification()
    {
        TestEnvironment env;
        Sessions s(env);
        auto identified = s.connect();
        auto silent = s.connect();
        QVERIFY(identified && silent);
        // Each run lowers the flag, each logon raises it again.
        for (int run = 0; run < 3; ++run) {
            env.clock.advance(LogonCollector::WindowMs);
            identified->sendLogon(Logon);
            QTRY_VERIFY(s.sessions.record(1).verified);
            // VerifyClients lowers the verified flag of every connected slot and drops slots whose
            // flag was already down; the silent client never raised it, so it goes on the first
            // run.
            s.sessions.VerifyClients();
            QCOMPARE(s.sessions.record(1).verified, false);
        }
        // Three accepted logons from one client still leave a single row.
        QCOMPARE(s.sessions.clientList().stringList(), QStringList{"001 - 127.0.0.1 someone@example.org 2"});
        QTRY_VERIFY(silent->isClosed());
        QVERIFY(s.logged("Client       Disconnected Not Verified Socket 2"));
        QCOMPARE(s.sessions.record(1).connectionId, 1);
        QVERIFY(!identified->isClosed());
        QVERIFY(!s.logged("Client       Disconnected Not Verified Socket 1"));

        // Without a new logon before the next run, the client goes too.
        s.sessions.VerifyClients();
        QTRY_VERIFY(identified->isClosed());
        QVERIFY(s.logged("Client       Disconnected Not Verified Socket 1"));
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Disconnected Not Verified # 1");
    }

    void identification_withoutMark_isListedButNotVerified()
    {
        TestEnvironment env;
        Sessions s(env);
        auto client = s.connect();
        QVERIFY(client);
        client->sendLogon(Logon);
        QTRY_VERIFY(s.sessions.record(1).verified);
        env.clock.advance(LogonCollector::WindowMs);
        // A logon without the expected program name replaces the client's row instead of adding
        // one, and leaves the client unverified.
        client->sendLogon("Some Other Program here|x|yz");
        QVERIFY(s.endLogonWindow(env));
        QTRY_VERIFY(!s.sessions.record(1).verified);
        QCOMPARE(s.sessions.clientList().stringList(), QStringList{"001 - 127.0.0.1 ere |yz"});
    }

    // TCP may hand a logon over in pieces, and one longer than a read in several reads:
    // the pieces make one identification.
    void identification_inPieces_isJudgedWhole_data()
    {
        // The logon is 20 + 2052 + 3 = 2075 bytes, more than one 2048-byte read, yet the listed
        // identity is cut to 80 characters.
        const QByteArray longIdentity = QByteArray(2040, 'x') + "@example.org";
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QString>("line");
        QTest::newRow("two writes") << QByteArrayList{Logon.left(12), Logon.mid(12)}
                                    << "001 - 127.0.0.1 someone@example.org 2";
        QTest::newRow("cut in the identity") << QByteArrayList{Logon.left(24), Logon.mid(24)}
                                             << "001 - 127.0.0.1 someone@example.org 2";
        QTest::newRow("longer than 2048 bytes") << QByteArrayList{"ByteBlast Client|NM-" + longIdentity + "|V2"}
                                                << "001 - 127.0.0.1 " + QString(80, u'x') + " 2";
    }
    void identification_inPieces_isJudgedWhole()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QString, line);
        TestEnvironment env;
        Sessions s(env);
        auto client = s.connect();
        QVERIFY(client);
        for (const QByteArray &piece : pieces) {
            client->sendLogon(piece);
            // The pause lets each piece arrive on its own before the next one is sent.
            QTest::qWait(200);
        }
        // The window ends only after every piece is in, so all pieces are judged as one
        // identification.
        env.clock.advance(LogonCollector::WindowMs);
        QTRY_VERIFY(s.sessions.record(1).verified);
        QCOMPARE(s.sessions.clientList().stringList(), QStringList{line});
        QVERIFY(!s.logged("Client       Invalid Identification 127.0.0.1 on Socket 1"));
        QVERIFY(!client->isClosed());
    }

    void capacity_clientBeyondMaxUsers_getsServerListAndIsDisconnected_data()
    {
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("built-in list")
            << QStringList{"192.0.2.10", "192.0.2.11", "198.51.100.10", "203.0.113.10"}
            << QByteArray("/ServerList/192.0.2.10|192.0.2.11|198.51.100.10|203.0.113.10|\\ServerList\\"
                          "/SatServers/\\SatServers\\");
        // With no servers configured, a refused client is closed without receiving any bytes.
        QTest::newRow("empty list") << QStringList{} << QByteArray();
    }
    void capacity_clientBeyondMaxUsers_getsServerListAndIsDisconnected()
    {
        QFETCH(QStringList, servers);
        QFETCH(QByteArray, message);
        TestEnvironment env;
        Sessions s(env);
        s.lists.setServers(servers);
        std::vector<std::unique_ptr<ByteBlasterClient>> served;
        // Ten clients fill every slot allowed by the default maxUsers.
        for (int n = 0; n < 10; ++n) {
            served.push_back(s.connect());
            QVERIFY(served.back());
        }
        ByteBlasterClient refused(s.port());
        QTRY_VERIFY(refused.isClosed());
        QCOMPARE(refused.decoded(), message);
        // The refused client briefly held slot 11, which the status label names and which is free
        // again afterwards.
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Disconnect Client # 11");
        QVERIFY(s.logged("Client       Maximum Connections - 127.0.0.1"));
        QCOMPARE(s.sessions.record(11).connectionId, 0);
        for (const auto &client : served)
            QVERIFY(!client->isClosed());
        // The refused connection is gone from the listener, leaving only the ten served clients.
        QCOMPARE(s.sessions.listener().connectionCount(), 10);
    }

    // A refused client that has already logged on gets the whole list and an orderly end
    // of the stream: no reset that could throw the list away.
    void capacity_refusedAfterLogon_getsWholeListAndCleanClose()
    {
        TestEnvironment env;
        Sessions s(env);
        // One slot, taken by the client below, so every PlainClient that follows is refused.
        s.maxUsers = 1;
        s.lists.setServers({"192.0.2.10", "192.0.2.11"});
        auto served = s.connect();
        QVERIFY(served);
        // Each of the five attempts must read the full list and then an orderly close, reported as
        // 0 by readToEnd rather than an error number.
        for (int attempt = 0; attempt < 5; ++attempt) {
            PlainClient refused(s.port());
            QVERIFY(refused.connected());
            // InvertBytes is applied both to what is sent and to what is received.
            refused.send(InvertBytes(Logon));
            QCOMPARE(refused.readToEnd(), 0);
            QCOMPARE(InvertBytes(refused.received),
                     QByteArray("/ServerList/192.0.2.10|192.0.2.11|\\ServerList\\/SatServers/\\SatServers\\"));
        }
        QCOMPARE(s.log.lines().filter("Client       Maximum Connections - 127.0.0.1").size(), 5);
        QVERIFY(!served->isClosed());
        QCOMPARE(s.sessions.listener().connectionCount(), 1);
    }

    void perAddress_connectionsBeyondLimit_areRefusedLikeAFullServer_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("refused");
        // With three connections already open, limit 3 refuses the fourth and limit 4 admits it; 0
        // admits it as well.
        QTest::newRow("limit 3, fourth connection") << 3 << true;
        QTest::newRow("limit 4, fourth connection") << 4 << false;
        QTest::newRow("no limit") << 0 << false;
    }
    void perAddress_connectionsBeyondLimit_areRefusedLikeAFullServer()
    {
        QFETCH(int, limit);
        QFETCH(bool, refused);
        TestEnvironment env;
        Sessions s(env);
        s.perAddress = limit;
        s.lists.setServers({"192.0.2.10"});
        std::vector<std::unique_ptr<ByteBlasterClient>> silent;
        for (int n = 0; n < 3; ++n) {
            silent.push_back(s.connect());
            QVERIFY(silent.back());
        }
        ByteBlasterClient fourth(s.port());
        QVERIFY(fourth.waitConnected());
        // Both outcomes first give the fourth client slot 4, as the status label shows.
        QTRY_COMPARE(s.labels.text(ServerLabels::lblStatus),
                     refused ? "Disconnect Client # 4" : "Connected Client # 4");
        if (!refused) {
            QCOMPARE(s.sessions.record(4).connectionId, 4);
            return;
        }
        QTRY_VERIFY(fourth.isClosed());
        QCOMPARE(fourth.decoded(), QByteArray("/ServerList/192.0.2.10|\\ServerList\\/SatServers/\\SatServers\\"));
        QVERIFY(s.logged("Client       Maximum Connections From One Address - 127.0.0.1"));
        QCOMPARE(s.sessions.record(4).connectionId, 0);
        QCOMPARE(s.sessions.listener().connectionCount(), 3);
        // A slot given up by that address makes room for it again.
        silent.front()->socket().disconnectFromHost();
        QTRY_COMPARE(s.sessions.listener().connectionCount(), 2);
        auto next = s.connect();
        QVERIFY(next);
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Connected Client # 1");
    }

    // An address counts once whichever family the listener's socket reports it in: two
    // clients on ::1 are one address, and an IPv4 client (::ffff:127.0.0.1 to that socket)
    // counts as 127.0.0.1, apart from the IPv6 one.
    void perAddress_limitCountsEachAddressOfEitherFamily_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("other");
        QTest::newRow("IPv6 at its limit") << "::1" << "127.0.0.1";
        QTest::newRow("IPv4 at its limit") << "127.0.0.1" << "::1";
    }
    void perAddress_limitCountsEachAddressOfEitherFamily()
    {
        QFETCH(QString, address);
        QFETCH(QString, other);
        // Skipped, not failed, where ::1 cannot be reached.
        if (!hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address (::1) to connect to.");
        TestEnvironment env;
        Sessions s(env);
        // Two connections per address: the third from the same address is refused while one from
        // the other family still counts as that address's first.
        s.perAddress = 2;
        auto first = s.connect(true, QHostAddress(address));
        auto second = s.connect(true, QHostAddress(address));
        QVERIFY(first && second);
        QCOMPARE(s.sessions.listener().connectionsFrom(address), 2);
        ByteBlasterClient beyond(s.port(), true, QHostAddress(address));
        QTRY_VERIFY(beyond.isClosed());
        QVERIFY(s.logged("Client       Maximum Connections From One Address - " + address));
        QCOMPARE(s.sessions.listener().connectionCount(), 2);
        auto fromOther = s.connect(true, QHostAddress(other));
        QVERIFY(fromOther);
        // The client from the other family takes slot 3, which the refused connection held and
        // left free again.
        QCOMPARE(s.labels.text(ServerLabels::lblStatus), "Connected Client # 3");
        QCOMPARE(s.sessions.listener().connectionsFrom(other), 1);
        QVERIFY(!first->isClosed() && !second->isClosed());
    }

    void clientList_lineGoesWhenItsConnectionCloses()
    {
        TestEnvironment env;
        Sessions s(env);
        std::vector<std::unique_ptr<ByteBlasterClient>> clients;
        for (const char *who : {"first", "second", "third"}) {
            clients.push_back(s.connect());
            QVERIFY(clients.back());
            clients.back()->sendLogon("ByteBlast Client|NM-" + QByteArray(who) + "@example.org|V2");
        }
        QTRY_COMPARE(s.sessions.clientList().rowCount(), 3);
        clients.at(1)->socket().disconnectFromHost();
        QTRY_COMPARE(s.sessions.clientList().stringList(), QStringList({"001 - 127.0.0.1 first@example.org 2",
                                                                        "003 - 127.0.0.1 third@example.org 2"}));
        // DisClient removes the row at once, so this check needs no QTRY.
        s.sessions.DisClient(1);
        QCOMPARE(s.sessions.clientList().stringList(), QStringList{"003 - 127.0.0.1 third@example.org 2"});
        // A new client takes the lowest free id and is listed in its order.
        auto again = s.connect();
        QVERIFY(again);
        again->sendLogon("ByteBlast Client|NM-again@example.org|V2");
        // Rows stay sorted by slot id, so the newcomer in slot 1 comes before slot 3.
        QTRY_COMPARE(s.sessions.clientList().stringList(), QStringList({"001 - 127.0.0.1 again@example.org 2",
                                                                        "003 - 127.0.0.1 third@example.org 2"}));
    }

    void sendToAllClients_sendsTextToEveryConnectedSlotUpToMaxUsers()
    {
        TestEnvironment env;
        Sessions s(env);
        auto first = s.connect();
        auto second = s.connect();
        auto third = s.connect();
        QVERIFY(first && second && third);
        // Lowered after all three connected: SendToAllClients then reaches only slots 1 and 2, and
        // the third client gets only the second packet.
        s.maxUsers = 2;
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 1, 3);
        s.sessions.SendToAllClients(InvertBytes(packet));
        // takeBytesSentCount returns the bytes sent since the previous call and restarts at zero,
        // as the second call shows.
        QCOMPARE(s.sessions.takeBytesSentCount(), 2 * packet.size());
        QCOMPARE(s.sessions.takeBytesSentCount(), 0);
        s.maxUsers = 3;
        const QByteArray next = emwinPacket("ZFPSFOAL.TXT", 2, 3);
        s.sessions.SendToAllClients(InvertBytes(next));
        QTRY_COMPARE(first->decoded(), packet + next);
        QTRY_COMPARE(second->decoded(), packet + next);
        QTRY_COMPARE(third->decoded(), next);
    }

    void sendToAllClients_clientThatNeverReads_isDroppedAtBufferLimitOthersGetEverything()
    {
        TestEnvironment env;
        Sessions s(env);
        auto stalled = s.connect(false);
        auto reader = s.connect();
        QVERIFY(stalled && reader);
        QByteArray everything;
        int afterDrop = -1;
        // Stops 20 packets after the drop, or after 5000 packets if the stalled client is never
        // dropped.
        for (int block = 1; block <= 5000 && afterDrop < 20; ++block) {
            const QByteArray packet = emwinPacket("BIGFILE.TXT", block, 5000, char('A' + block % 26));
            everything += packet;
            s.sessions.SendToAllClients(InvertBytes(packet));
            // Lets both sockets pass data on between packets, so the reading client keeps up while
            // the stalled one fills its buffer.
            QCoreApplication::processEvents();
            if (afterDrop >= 0)
                ++afterDrop;
            else if (s.sessions.record(1).connectionId == 0)
                afterDrop = 0;
        }
        QVERIFY2(afterDrop >= 0, "the stalled client was never dropped");
        const QStringList full = s.log.lines().filter("Client_SA    Buffer Full - Socket: 1 - ");
        // A single Buffer Full line: the stalled client is logged once and not again for later
        // packets.
        QCOMPARE(full.size(), 1);
        QVERIFY(full.first().endsWith(" Disconnected"));
        QVERIFY(s.sessions.record(2).connectionId == 2);
        // The reader gets every packet, including those sent after the stalled client was dropped.
        QTRY_COMPARE(reader->decoded().size(), everything.size());
        QVERIFY(reader->decoded() == everything);
        QCOMPARE(s.sessions.listener().connectionCount(), 1);
    }

    void serverListUpdate_sendsNewListToEveryClient()
    {
        TestEnvironment env;
        Sessions s(env);
        auto first = s.connect();
        auto second = s.connect();
        QVERIFY(first && second);
        // The listing text is turned into separate ServerList and SatServers sections before it is
        // sent to each connected client.
        s.sessions.updateServerLists("ServerList|a.example:1000|/SatServers/s1.example:1000+");
        const QByteArray expected = "/ServerList/a.example:1000|\\ServerList\\/SatServers/s1.example:1000+\\SatServers\\";
        QTRY_COMPARE(first->decoded(), expected);
        QTRY_COMPARE(second->decoded(), expected);
    }

    // Whatever a client sends, the list holds one line for it and others are served.
    void clientData_anyAmount_keepsOneLinePerClient_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("a megabyte of binary") << true;
        QTest::newRow("hundreds of different logons") << false;
    }
    void clientData_anyAmount_keepsOneLinePerClient()
    {
        QFETCH(bool, binary);
        TestEnvironment env;
        Sessions s(env);
        auto noisy = s.connect();
        auto quiet = s.connect();
        QVERIFY(noisy && quiet);
        if (binary) {
            // One mebibyte of random bytes; the fixed seed makes every run send the same bytes.
            QByteArray junk(1 << 20, Qt::Uninitialized);
            QRandomGenerator generator(5);
            for (char &byte : junk)
                byte = char(generator.bounded(256));
            noisy->sendRaw(junk);
        } else {
            // 300 separate logons, each with its own identity.
            for (int n = 0; n < 300; ++n)
                noisy->sendLogon("ByteBlast Client|NM-user" + QByteArray::number(n) + "@example.org|V2");
        }
        // Waits up to ten seconds for the noisy client to finish sending, so the window ends only
        // after all of its data has been written.
        QTRY_VERIFY_WITH_TIMEOUT(noisy->socket().bytesToWrite() == 0, 10000);
        QVERIFY(s.endLogonWindow(env));
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 1, 1);
        s.sessions.SendToAllClients(InvertBytes(packet));
        QTRY_COMPARE(quiet->decoded(), packet);
        // Only the noisy client's row exists; the quiet client never logged on.
        QCOMPARE(s.sessions.clientList().rowCount(), 1);
        QVERIFY(!noisy->isClosed());
    }

    void clientSocketError_freesSlotAndLogs()
    {
        TestEnvironment env;
        Sessions s(env);
        auto client = s.connect();
        QVERIFY(client);
        // Called directly rather than through a socket; the code and the text appear unchanged in
        // the log line.
        s.sessions.ClientSocketError(1, 10054, "Connection reset by peer");
        QCOMPARE(s.sessions.record(1).connectionId, 0);
        QVERIFY(s.logged("Client_Se    TCP/IP Error 10054:Connection reset by peer on Socket 1"));
    }

    void disAllClient_closesEveryClientAndFreesSlots()
    {
        TestEnvironment env;
        Sessions s(env);
        auto first = s.connect();
        auto second = s.connect();
        QVERIFY(first && second);
        // Closes both clients and frees both slots; the listener count drops to zero.
        s.sessions.DisAllClient();
        QTRY_VERIFY(first->isClosed());
        QTRY_VERIFY(second->isClosed());
        QCOMPARE(s.sessions.record(1).connectionId, 0);
        QCOMPARE(s.sessions.record(2).connectionId, 0);
        QCOMPARE(s.sessions.listener().connectionCount(), 0);
    }
};

// Runs the tests under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ClientSessionsTest)
#include "tst_clientsessions.moc"
