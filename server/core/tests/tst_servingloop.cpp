/*
 * Drives the server's serving loop end to end. Each test builds its own TestEnvironment and
 * ServerUnderTest, and feeds packets either through the real UDP port with sendDatagram or
 * straight into feed().accept. tickAt then runs one loop pass at a chosen wall-clock time, which
 * is how the tests reach the 5- and 10-second checks, the six- and twelve-minute marks and the
 * silence timeout. Results are read from the clients' decoded bytes, label texts and colours, the
 * queue, the loop's interval, counters and signals, and the server log.
 */
#include "common/wire/InvertBytes.h"
#include "server/clients/ServerLabels.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

namespace {

// A logon line as a client sends it; the client that sends it enters the client list, which tells
// it apart from a silent one.
const QByteArray Logon = "ByteBlast Client|NM-someone@example.org|V2";

// Queues count packets of one file, numbered 1 to count, from source R with no loss, without going
// through UDP.
void queuePackets(ServerUnderTest &s, int count)
{
    for (int n = 1; n <= count; ++n)
        s.server.feed().accept(feedDatagram('R', 0, n, emwinPacket("ZFPSFOAL.TXT", n, count)));
}

} // namespace

class ServingLoopTest : public QObject
{
    Q_OBJECT

private slots:
    // The pending label shows the count the tick started with (1) though the queue is now empty,
    // and with nothing left the interval goes back to 125 ms.
    void datagram_isServedByteInvertedToEveryClient()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto first = s.connectClient();
        auto second = s.connectClient();
        QVERIFY(first && second);
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 7, 12);
        QVERIFY(s.sendDatagram(feedDatagram('R', 0, 7, packet)));
        s.tickAt(QTime(10, 0, 1));
        QTRY_COMPARE(first->decoded(), packet);
        QTRY_COMPARE(second->decoded(), packet);
        QCOMPARE(s.server.labels().text(lblDataBlock), "ZFPSFOAL.TXT - Block  7 of  12");
        QCOMPARE(s.server.labels().text(lblPending), "1");
        QVERIFY(s.server.queue().isEmpty());
        QCOMPARE(s.server.loop().mainInterval(), 125);
    }

    // Quality is 100 minus the loss field: loss 5 gives 95, served; loss 6 gives 94, refused.
    void quality_servedOnlyAbove94_data()
    {
        QTest::addColumn<int>("loss");
        QTest::addColumn<bool>("served");
        QTest::newRow("quality 95") << 5 << true;
        QTest::newRow("quality 94") << 6 << false;
        QTest::newRow("quality 100") << 0 << true;
    }
    void quality_servedOnlyAbove94()
    {
        QFETCH(int, loss);
        QFETCH(bool, served);
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        const QByteArray poor = emwinPacket("POOR.TXT", 1, 1);
        s.server.feed().accept(feedDatagram('S', loss, 1, poor));
        s.tickAt(QTime(10, 0, 1));
        // Empty in both cases, so a poor packet is discarded, not held back.
        QVERIFY(s.server.queue().isEmpty());
        QCOMPARE(s.server.labels().text(lblDataBlock),
                 served ? QString("POOR.TXT     - Block  1 of  1") : QString("Receive data quality is poor. Not serving data."));
        // A good packet after it shows what the client got, in order.
        const QByteArray good = emwinPacket("GOOD.TXT", 1, 1);
        s.server.feed().accept(feedDatagram('S', 0, 2, good));
        s.tickAt(QTime(10, 0, 2));
        QTRY_VERIFY(client->decoded().endsWith(good));
        // With loss 6 the client gets GOOD.TXT alone, so the poor packet was never sent later.
        QCOMPARE(client->decoded(), served ? poor + good : good);
    }

    // What the operator's quality label shows does not decide what clients get.
    void quality_servedFromFeedNotFromCaption()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        s.server.feed().accept(feedDatagram('S', 20, 1, emwinPacket("POOR.TXT", 1, 1)));
        // The label is set against the packet both times (100% for loss 20, 0% for loss 0), and
        // the verdict follows the packet.
        s.server.labels().setText(lblPercentage, "100%");
        s.tickAt(QTime(10, 0, 1));
        QCOMPARE(s.server.labels().text(lblDataBlock), "Receive data quality is poor. Not serving data.");
        const QByteArray good = emwinPacket("GOOD.TXT", 1, 1);
        s.server.feed().accept(feedDatagram('S', 0, 2, good));
        s.server.labels().setText(lblPercentage, "0%");
        s.tickAt(QTime(10, 0, 2));
        QTRY_COMPARE(client->decoded(), good);
    }

    // The first tick switches to 10 ms and shows 3; each tick serves one, so after the third the
    // interval is 125 again with 1 shown, and a tick with nothing queued leaves that 1.
    void interval_isShortWhilePacketsWait()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        queuePackets(s, 3);
        QCOMPARE(s.server.loop().mainInterval(), 125);
        s.tickAt(QTime(10, 0, 1));
        QCOMPARE(s.server.loop().mainInterval(), 10);
        QCOMPARE(s.server.labels().text(lblPending), "3");
        s.tickAt(QTime(10, 0, 1));
        s.tickAt(QTime(10, 0, 1));
        QCOMPARE(s.server.loop().mainInterval(), 125);
        QCOMPARE(s.server.labels().text(lblPending), "1");
        s.tickAt(QTime(10, 0, 2));
        QCOMPARE(s.server.labels().text(lblPending), "1");
    }

    // A datagram that came in while the clients were served keeps the loop on the short
    // interval, though the event loop has not run since.
    void interval_packetArrivedDuringTick_isShort()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        queuePackets(s, 1);
        // Sent while one packet is queued; after the tick that one is served and this one is in
        // the queue, so the interval stays 10.
        QUdpSocket feeder;
        feeder.writeDatagram(feedDatagram('R', 0, 2, emwinPacket("ZFPSFOAL.TXT", 2, 2)), QHostAddress::LocalHost,
                             s.udpPort);
        s.tickAt(QTime(10, 0, 1));
        QCOMPARE(s.server.loop().mainInterval(), 10);
        QCOMPARE(s.server.queue().size(), 1);
        QCOMPARE(s.server.labels().text(lblPending), "1");
    }

    // Six is above the warning level. Two ticks in one second make one check: one warning with 6,
    // a yellow label, one signal, and two packets served, leaving 4. The client is kept.
    void pending_moreThanFive_warnsOnce()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QSignalSpy shown(&s.server.loop(), &ServingLoop::resetPendingVisibleChanged);
        queuePackets(s, 6);
        s.tickAt(QTime(10, 0, 5));
        s.tickAt(QTime(10, 0, 5));
        QCOMPARE(serverLogLines(env).filter("timMain").size(), 1);
        QVERIFY(serverLogLines(env).contains("timMain      Pending Packets Warning - 6"));
        QCOMPARE(s.server.labels().background(lblPending), QColor(Qt::yellow));
        QCOMPARE(s.server.labels().foreground(lblPending), QColor(Qt::black));
        QVERIFY(s.server.loop().resetPendingVisible());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(s.server.queue().size(), 4);
        QVERIFY(!client->isClosed());
    }

    // Beyond the maximum at two checks in a row and not shrinking: the clients cannot be
    // served as fast as the feed delivers.
    void pending_moreThanFifteenAndNotShrinking_dropsEveryClientAndPacket()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto first = s.connectClient();
        auto second = s.connectClient();
        QVERIFY(first && second);
        queuePackets(s, 16);
        s.tickAt(QTime(10, 0, 10));
        QCOMPARE(serverLogLines(env).filter("timMain"), QStringList({"timMain      Pending Packets Warning - 16"}));
        QCOMPARE(s.server.labels().background(lblPending), QColor(Qt::yellow));
        queuePackets(s, 10);
        s.tickAt(QTime(10, 0, 15));
        QCOMPARE(serverLogLines(env).filter("timMain"),
                 QStringList({"timMain      Pending Packets Warning - 16", "timMain      Pending Packets Warning - 25",
                              "timMain      Pending Packets Exceeds Maximum - All Clients Disconnected"}));
        QVERIFY(s.server.queue().isEmpty());
        QCOMPARE(s.server.labels().background(lblPending), QColor(Qt::red));
        QCOMPARE(s.server.labels().foreground(lblPending), QColor(Qt::white));
        QTRY_VERIFY(first->isClosed());
        QTRY_VERIFY(second->isClosed());
    }

    // A relay passing on its upstream's stream after a stall: the backlog is served at the
    // tick rate and nobody is dropped.
    void pending_burstBeforeCheck_keepsEveryClientAndServesEveryPacket()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto clients = s.connectClients(10);
        QCOMPARE(clients.size(), size_t(10));
        QByteArray sent;
        for (int n = 1; n <= 75; ++n) {
            const QByteArray packet = emwinPacket("RELAYED.TXT", n, 75);
            // n % 60 + 1 keeps the third field in 1..60: n = 59 gives 60, n = 60 gives 1.
            QVERIFY(s.sendDatagram(feedDatagram('I', 0, n % 60 + 1, packet)));
            sent += packet;
        }
        s.tickAt(QTime(10, 0, 5));
        for (int tick = 0; tick < 100 && !s.server.queue().isEmpty(); ++tick) {
            QTest::qWait(2);
            s.tickAt(QTime(10, 0, 5));
        }
        QVERIFY(s.server.queue().isEmpty());
        // The queue is already empty at the 10-second check, so no two checks in a row see too
        // many pending and nobody is dropped.
        s.tickAt(QTime(10, 0, 10));
        QVERIFY(!serverLogLines(env).contains("timMain      Pending Packets Exceeds Maximum - All Clients Disconnected"));
        QCOMPARE(s.server.loop().packetsServed(), quint64(75));
        for (const auto &client : clients) {
            QTRY_COMPARE(client->decoded().size(), sent.size());
            QCOMPARE(client->decoded(), sent);
            QVERIFY(!client->isClosed());
        }
    }

    // A flood between two checks is dropped at the door and counted at the next check.
    void pending_floodBeyondCapacity_isDroppedAndCounted()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        for (qsizetype n = 0; n < PendingCapacity + 5; ++n)
            s.server.feed().accept(feedDatagram('R', 0, int(n % 60) + 1));
        QCOMPARE(s.server.queue().size(), PendingCapacity);
        s.tickAt(QTime(10, 0, 5));
        QVERIFY(serverLogLines(env).contains("timMain      Pending Queue Full - 5 Packets Dropped"));
        s.tickAt(QTime(10, 0, 10));
        QCOMPARE(serverLogLines(env).filter("Dropped").size(), 1);
    }

    // Clients in the slots a lowered limit gives up are turned away at the next check.
    void maxUsersLowered_dropsClientsBeyondItWithServerList()
    {
        TestEnvironment env;
        ServerUnderTest s(env, {{"LogActivity", "True"}});
        s.server.lists().setServers({"192.0.2.10", "192.0.2.11"});
        auto clients = s.connectClients(4);
        QCOMPARE(clients.size(), size_t(4));
        s.server.settings().MaxUsers = 2;
        s.tickAt(QTime(10, 0, 4));
        QVERIFY(!clients[3]->isClosed());
        s.tickAt(QTime(10, 0, 5));
        const QByteArray list = "/ServerList/192.0.2.10|192.0.2.11|\\ServerList\\/SatServers/\\SatServers\\";
        for (int n : {2, 3}) {
            QTRY_VERIFY(clients[size_t(n)]->isClosed());
            QCOMPARE(clients[size_t(n)]->decoded(), list);
            // Sockets count from 1, so index n is socket n + 1.
            QVERIFY(serverLogLines(env).contains("Client       Disconnected from 127.0.0.1 on Socket " + QString::number(n + 1)));
        }
        QCOMPARE(serverLogLines(env).filter("Maximum Connections - 127.0.0.1").size(), 2);
        QCOMPARE(s.server.clients().record(3).connectionId, 0);
        QVERIFY(!clients[0]->isClosed() && !clients[1]->isClosed());
        QCOMPARE(s.server.clients().record(2).connectionId, 2);
    }

    // Three informHostDue reports come while packets arrive up to 10:01:30. Twenty seconds later,
    // at 10:01:50, the lock on R is released with no report. The status label changes one tick
    // after that, and a packet at 10:02:00 brings a fourth report.
    void silentFeed_releasesLockAndStopsHostReports()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QSignalSpy reports(&s.server.loop(), &ServingLoop::informHostDue);
        for (int second = 0; second <= 30; second += 5) {
            queuePackets(s, 1);
            s.tickAt(QTime(10, 1, second));
        }
        QCOMPARE(reports.size(), 3);
        // Twenty seconds after the last packet the feed counts as silent.
        for (int second = 35; second <= 45; second += 5)
            s.tickAt(QTime(10, 1, second));
        QCOMPARE(s.server.feed().lockedSource(), "R");
        s.tickAt(QTime(10, 1, 50));
        QCOMPARE(reports.size(), 3);
        QVERIFY(s.server.feed().lockedSource().isEmpty());
        QCOMPARE(s.server.labels().text(lblStatus), "Receiving data from Kestrova Engine");
        s.tickAt(QTime(10, 1, 51));
        QCOMPARE(s.server.labels().text(lblStatus), "No Data Source Detected. NOT SERVING DATA");
        queuePackets(s, 1);
        s.tickAt(QTime(10, 2, 0));
        QCOMPARE(reports.size(), 4);
    }

    // At 10:11:00 and 10:11:59 the silent client is left alone. At 10:12:00 it is closed and the
    // label names its socket, 2, while the identified client stays.
    void verification_silentClientDroppedAtNextTwelveMinuteMark()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto identified = s.connectClient();
        auto silent = s.connectClient();
        QVERIFY(identified && silent);
        identified->sendLogon(Logon);
        QTRY_COMPARE(s.server.clients().clientList().rowCount(), 1);
        s.tickAt(QTime(10, 11, 0));
        s.tickAt(QTime(10, 11, 59));
        QVERIFY(!silent->isClosed());
        s.tickAt(QTime(10, 12, 0));
        QTRY_VERIFY(silent->isClosed());
        QVERIFY(!identified->isClosed());
        QCOMPARE(s.server.clients().clientList().rowCount(), 0);
        QCOMPARE(s.server.labels().text(lblStatus), "Disconnected Not Verified # 2");
    }

    // Of the six ticks only 10:06:00 and 10:12:00 fall on a six-minute mark at second 0, so two
    // questions arrive.
    void addressQuestion_everySixMinutesOverTheLink()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QVERIFY(s.hostMaster.waitForLink());
        QTRY_VERIFY(s.server.link()->isConnected());
        // The question that follows the connection itself is not one of these, and with the
        // feed silent for two checks no status reports come between them.
        QVERIFY(s.hostMaster.waitForReceived("WhatsMyIP?"));
        s.tickAt(QTime(10, 5, 50));
        s.tickAt(QTime(10, 5, 55));
        s.hostMaster.clearReceived();
        // Every tick lands in a new second, as the 125 ms timer's ticks do.
        for (const QTime &time : {QTime(10, 5, 59), QTime(10, 6, 0), QTime(10, 6, 1), QTime(10, 7, 0),
                                  QTime(10, 11, 59), QTime(10, 12, 0)})
            s.tickAt(time);
        QVERIFY(s.hostMaster.waitForReceived("WhatsMyIP?WhatsMyIP?"));
    }

    // Empty at the 5-second check, filled with the connection count at the 10-second one.
    void clientsLabel_showsConnectionsEveryTenSeconds()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto first = s.connectClient();
        auto second = s.connectClient();
        QVERIFY(first && second);
        s.tickAt(QTime(10, 0, 5));
        QVERIFY(s.server.labels().text(lblClientsConnected).isEmpty());
        s.tickAt(QTime(10, 0, 10));
        QCOMPARE(s.server.labels().text(lblClientsConnected), "2");
    }

    void listener_notListening_listensAgainAtFiveSecondCheck()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        s.server.clients().listener().stopListening();
        s.tickAt(QTime(10, 0, 4));
        QVERIFY(!s.server.clients().listener().isListening());
        s.tickAt(QTime(10, 0, 5));
        QVERIFY(s.server.clients().listener().isListening());
        QCOMPARE(s.server.clients().listener().localPort(), s.tcpPort);
    }

    // Listening again fails at both checks but is logged once, and the tick goes on: both queued
    // packets are served without any timMain line.
    void busyClientPort_atCheck_isNamedOnceAndRestOfTickRuns()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        s.server.clients().listener().stopListening();
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::Any, s.tcpPort));
        queuePackets(s, 2);
        s.tickAt(QTime(10, 0, 5));
        s.tickAt(QTime(10, 0, 10));
        const QStringList errors = serverLogLines(env).filter(
            QString("InitSockets  Error # 10048, Cannot open the client port %1 (TCPPort): ").arg(s.tcpPort));
        QCOMPARE(errors.size(), 1);
        QVERIFY(serverLogLines(env).filter("timMain").isEmpty());
        QVERIFY(s.server.queue().isEmpty());
    }

    // First tick of second 7 shows 7 and 7, a repeat in that second shows 99 and 7, and second 0
    // shows both fields empty.
    void pendingDebug_showsTickAndCurrentSecond()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        s.server.loop().togglePendingDebug();
        s.tickAt(QTime(10, 0, 7));
        QCOMPARE(s.server.labels().text(lblPending), "7 7 ");
        s.tickAt(QTime(10, 0, 7));
        QCOMPARE(s.server.labels().text(lblPending), "99 7 ");
        s.tickAt(QTime(10, 1, 0));
        QCOMPARE(s.server.labels().text(lblPending), "  ");
    }

    // The rows fit bits divided by 2000, rounded half to even: 1116 bytes is 8928 bits, 4.464,
    // shown 4; 375 gives 1.5, shown 2; 625 gives 2.5, shown 2.
    void dataRate_isKilobitsPerSecondRoundedHalfToEven_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("rate");
        QTest::newRow("one packet") << 1116 << "4 kbps";
        QTest::newRow("1.5 rounds up") << 375 << "2 kbps";
        QTest::newRow("2.5 rounds down") << 625 << "2 kbps";
        QTest::newRow("nothing") << 0 << "0 kbps";
    }
    void dataRate_isKilobitsPerSecondRoundedHalfToEven()
    {
        QFETCH(int, bytes);
        QFETCH(QString, rate);
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        if (bytes > 0)
            s.server.clients().SendToAllClients(QByteArray(bytes, 'x'));
        s.server.loop().showByteRate();
        QCOMPARE(s.server.labels().text(lblBytesPerSecond), rate);
        // Nothing was sent since the first call, so each call starts the byte count over.
        s.server.loop().showByteRate();
        QCOMPARE(s.server.labels().text(lblBytesPerSecond), "0 kbps");
    }
};

QTEST_GUILESS_MAIN(ServingLoopTest)
#include "tst_servingloop.moc"
