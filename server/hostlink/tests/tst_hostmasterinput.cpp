#include "common/wire/InvertBytes.h"
#include "server/clients/ServerLabels.h"
#include "server/hostlink/HostLinkState.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <linux/sockios.h>
#include <sys/ioctl.h>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

namespace {

// Whatever the host master sent as a broadcast arrives as it was sent.
QByteArray raw(ByteBlasterClient &client)
{
    return InvertBytes(client.decoded());
}

// A packet through the feed and one tick; true when the client got it.
bool servesPacket(ServerUnderTest &s, ByteBlasterClient &client, const QTime &time)
{
    const QByteArray before = client.decoded();
    const QByteArray packet = emwinPacket("STILLUP1.TXT", 1, 1);
    // The third argument is taken from the tick's second, so 10:00:15 gives 4 and 10:00:30 gives
    // 7, a different value for each tick in a minute.
    s.server.feed().accept(feedDatagram('R', 0, time.second() / 5 + 1, packet));
    s.tickAt(time);
    // The client must have gained exactly this packet, nothing more.
    return QTest::qWaitFor([&] { return client.decoded() == before + packet; }, 5000);
}

// True once the server has read everything the host master wrote: none of it waits in the
// host master's socket or its kernel's send queue, nor unread at the server's end.
bool serverHasReadAll(ServerUnderTest &s)
{
    int unsent = 0;
    int unread = 0;
    QTcpSocket &serverEnd = s.server.link()->socket();
    // Every queue must be empty; a failing ioctl counts as not done.
    return s.hostMaster.link()->bytesToWrite() == 0
        && ::ioctl(int(s.hostMaster.link()->socketDescriptor()), SIOCOUTQ, &unsent) == 0 && unsent == 0
        && ::ioctl(int(serverEnd.socketDescriptor()), FIONREAD, &unread) == 0 && unread == 0
        && serverEnd.bytesAvailable() == 0;
}

} // namespace

// What a host master may send that the server has to live with.
class HostMasterInputTest : public QObject
{
    Q_OBJECT

private slots:
    // A message longer than the link takes is dropped whole: cut into reads, its pieces
    // would reach every client as broadcasts.
    void megabyteMessage_isDroppedWholeAndServingGoesOn()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        const auto clients = s.connectClients(2);
        QVERIFY(!clients.empty());
        QVERIFY(s.waitForHostMaster());
        QSignalSpy messages(s.server.link(), &HostMasterLink::dataReceived);
        QByteArray big(1024 * 1024, '\0');
        // Fills the megabyte with a repeating byte pattern of period 251, not with zeros.
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i % 251);
        s.hostMaster.send(big);
        // Up to 20 s for the whole megabyte to pass through the socket.
        QTRY_VERIFY_WITH_TIMEOUT(serverHasReadAll(s), 20000);
        // No part of the dropped message is handed on as a message.
        QVERIFY(messages.isEmpty());
        for (const auto &client : clients)
            QVERIFY(raw(*client).isEmpty());
        // One log line naming the 32768-byte limit, however many reads the message took.
        QCOMPARE(serverLogLines(env).filter("Dropped"), QStringList{serverLogLine("Host", "Message Of 32768 Bytes Or More Dropped")});
        // Moves the test clock on by ContinuationMs, so the next send comes after that gap.
        env.clock.advance(HostMasterLink::ContinuationMs);
        // A long server list is never broadcast in pieces either.
        QByteArray longList = "ServerList|";
        // Grows the list until it is over three times InBufferSize, with entries that vary as it
        // grows.
        while (longList.size() < 3 * HostMasterLink::InBufferSize)
            longList += "192.0.2." + QByteArray::number(longList.size() % 250) + ":1000|";
        s.hostMaster.send(longList);
        QTRY_VERIFY_WITH_TIMEOUT(serverHasReadAll(s), 20000);
        QVERIFY(messages.isEmpty());
        // The long list is the second drop.
        QCOMPARE(serverLogLines(env).filter("Dropped").size(), 2);
        for (const auto &client : clients)
            QVERIFY(raw(*client).isEmpty());
        env.clock.advance(HostMasterLink::ContinuationMs);
        QVERIFY(servesPacket(s, *clients.front(), QTime(10, 0, 5)));
        QVERIFY(s.server.link()->isConnected());
        // A short list is still handled; with no satellite part the SatServers markers come out
        // empty.
        s.hostMaster.send("ServerList|192.0.2.20|");
        QTRY_VERIFY(clients.front()->decoded().endsWith("/ServerList/192.0.2.20|\\ServerList\\/SatServers/\\SatServers\\"));
    }

    void messageSplitAcrossReads_isTwoMessages()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        s.hostMaster.send("YourIP");
        QTRY_COMPARE(raw(*client), QByteArray("YourIP"));
        s.hostMaster.send("Is203.0.113.5");
        QTRY_COMPARE(raw(*client), QByteArray("YourIPIs203.0.113.5"));
        // Neither read is treated as an address reply, so no address is recorded and the caption
        // stays "Checking".
        QVERIFY(s.server.hostMaster().ReportedAddress().isEmpty());
        QCOMPARE(s.server.labels().text(lblServerAddress), "Checking");
    }

    void burstOfMessages_everyByteGoesOutInOrder()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        QByteArray sent;
        for (int n = 0; n < 500; ++n) {
            // Each message ends in ';', so the concatenation shows where one ends and the next
            // begins.
            const QByteArray message = "Notice " + QByteArray::number(n) + ';';
            s.hostMaster.send(message);
            sent += message;
        }
        // All 500 reach the client joined together, in the order sent.
        QTRY_COMPARE(raw(*client), sent);
        QVERIFY(!client->isClosed());
        QVERIFY(s.server.link()->isConnected());
    }

    void silentHostMaster_reportsGoOnAndAddressStaysChecking()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        QVERIFY(servesPacket(s, *client, QTime(10, 0, 15)));
        // With no address reply the reports keep sending "Checking" as the address.
        QTRY_VERIFY(s.hostMaster.received().startsWith("10:00|AChecking:"));
        QVERIFY(servesPacket(s, *client, QTime(10, 0, 30)));
        QTRY_VERIFY(s.hostMaster.received().contains("10:00|AChecking:"));
        QCOMPARE(s.server.labels().text(lblServerAddress), "Checking");
        QCOMPARE(s.server.hostMaster().state(), HostLinkState::Online);
    }

    void hostMasterThatClosesAtOnce_isRetriedByReportsOnly()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        // Set before the first link, so the startup connection is closed at once as well.
        s.hostMaster.setBehaviour(StandInHostMaster::Behaviour::ClosesAtOnce);
        auto client = s.connectClient();
        QVERIFY(client);
        QTRY_VERIFY(serverLogLines(env).contains(serverLogLine("Host", "Host Master disconnected.")));
        QCOMPARE(s.hostMaster.linksTaken(), 1);
        // Quarter ticks at 10:01:15, 10:01:30 and 10:01:45, each with a delivering packet, open
        // exactly one more link apiece.
        for (int quarter = 1; quarter <= 3; ++quarter) {
            QVERIFY(servesPacket(s, *client, QTime(10, 1, quarter * 15)));
            QTRY_COMPARE(s.hostMaster.linksTaken(), quarter + 1);
            QTRY_COMPARE(serverLogLines(env).filter("Host Master disconnected.").size(), quarter + 1);
        }
        // Four links in all, the startup one and three from reports, each logged as connected and
        // then disconnected.
        QCOMPARE(serverLogLines(env).filter("Connected to Host Master.").size(), 4);
        QVERIFY(!client->isClosed());
        QVERIFY(env.errors.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(HostMasterInputTest)
#include "tst_hostmasterinput.moc"
