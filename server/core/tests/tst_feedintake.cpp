/*
 * Unit tests for FeedIntake that use their own settings, queue, labels and log. Most tests call
 * accept or receive directly on datagrams built by feedDatagram. The udp tests start the real
 * socket on a free port and wait with QTRY until the datagrams arrive. Together they cover how a
 * source letter sets the status and server type, how loss digits become the quality shown, the
 * lock on one source and what releases it, sequence checks, malformed input, and the FeedSenders
 * allow-list for IPv4 and IPv6 senders.
 */
#include "server/core/FeedIntake.h"
#include "common/wire/FeedSender.h"
#include "server/testsupport/FeedPackets.h"
#include "tests/support/FreePorts.h"
#include "common/LabelBoard.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettings.h"
#include "server/testsupport/ServerTestLog.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

namespace {

// A feed intake with its own queue, labels and log.
struct Intake
{
    // Members are built in the order they are declared. The settings, queue and labels therefore
    // exist before feed, which is given references to them.
    explicit Intake(TestEnvironment &env)
        : log(env)
        , settings(ServerSettings::defaults())
        , feed(settings, queue, labels)
    {
    }

    QStringList logLines() const { return log.lines(); }

    ServerTestLog log;
    ServerSettings settings;
    PendingQueue queue;
    LabelBoard labels;
    FeedIntake feed;
};

} // namespace

class FeedIntakeTest : public QObject
{
    Q_OBJECT

private slots:
    void packet_fromEngine_isQueuedAndShown()
    {
        TestEnvironment env;
        Intake in(env);
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 7, 12);
        const QByteArray datagram = feedDatagram('R', 0, 7, packet);
        // The datagram is a 5-byte prefix followed by the packet: as the udp test below shows, the
        // queue holds the datagram without its first five bytes.
        QCOMPARE(datagram.size(), 1121);
        in.feed.accept(datagram);
        QCOMPARE(in.queue.size(), 1);
        QCOMPARE(in.queue.head(), packet);
        // Loss digits 00 show as 100%: the quality shown is 100 minus the loss.
        QCOMPARE(in.labels.text(lblPercentage), "100%");
        QCOMPARE(in.feed.LastSequence(), 7);
        QCOMPARE(in.feed.PacketSource(), "R");
        QCOMPARE(in.feed.lockedSource(), "R");
        QVERIFY(in.feed.dataSourceDetected());
        QCOMPARE(in.feed.NoDataTicks(), 0);
        QCOMPARE(in.labels.text(lblStatus), "Receiving data from Kestrova Engine");
        QCOMPARE(in.settings.Public, false);
        // The first packet from a source is logged once, naming its letter.
        QCOMPARE(in.logLines(), QStringList{"Engine       Receiving Data From Source - R"});
    }

    void packet_sourceLetter_setsStatusCaption_data()
    {
        QTest::addColumn<char>("source");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stillPublic");
        QTest::newRow("Zintar") << 'I' << "Receiving data from Zintar Engine" << true;
        QTest::newRow("Drumlake") << 'S' << "Receiving data from Drumlake Engine" << true;
        QTest::newRow("Kestrova") << 'R' << "Receiving data from Kestrova Engine" << false;
        // An unknown letter still gets its packet queued, but the status keeps its earlier text
        // and Public is left as it was.
        QTest::newRow("unknown letter") << 'Q' << "earlier status" << true;
    }
    void packet_sourceLetter_setsStatusCaption()
    {
        QFETCH(char, source);
        QFETCH(QString, status);
        QFETCH(bool, stillPublic);
        TestEnvironment env;
        Intake in(env);
        in.labels.setText(lblStatus, "earlier status");
        in.labels.setText(lblServerType, "Public");
        in.feed.accept(feedDatagram(source, 0, 1));
        QCOMPARE(in.queue.size(), 1);
        QCOMPARE(in.labels.text(lblStatus), status);
        QCOMPARE(in.settings.Public, stillPublic);
        // The main window shows the type the server now reports.
        QCOMPARE(in.labels.text(lblServerType), stillPublic ? "Public" : "Private");
    }

    void packet_lossDigits_showQualityAndStillQueue_data()
    {
        QTest::addColumn<int>("loss");
        QTest::addColumn<QString>("quality");
        // Quality is 100 minus the loss digits: 4 gives 96, 12 gives 88, 99 gives 1. The packet is
        // queued whatever its quality, because deciding to serve is not the intake's job.
        QTest::newRow("loss 04") << 4 << "96%";
        QTest::newRow("loss 12") << 12 << "88%";
        QTest::newRow("loss 99") << 99 << "1%";
    }
    void packet_lossDigits_showQualityAndStillQueue()
    {
        QFETCH(int, loss);
        QFETCH(QString, quality);
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(feedDatagram('S', loss, 1));
        QCOMPARE(in.labels.text(lblPercentage), quality);
        QCOMPARE(in.queue.size(), 1);
    }

    // Observers hear each change once; a repeat of the same value is no change.
    void feedState_changes_areSignalledOnce()
    {
        TestEnvironment env;
        Intake in(env);
        QSignalSpy quality(&in.feed, &FeedIntake::feedQualityChanged);
        QSignalSpy packetSource(&in.feed, &FeedIntake::packetSourceChanged);
        QSignalSpy lockedSource(&in.feed, &FeedIntake::lockedSourceChanged);
        // The quality starts at 0 before any packet, so a server with no feed reports no quality.
        QCOMPARE(in.feed.feedQuality(), 0);
        in.feed.accept(feedDatagram('R', 3, 1));
        // A second packet with the same loss keeps 97, so only one quality signal is emitted.
        in.feed.accept(feedDatagram('R', 3, 2));
        QCOMPARE(in.feed.feedQuality(), 97);
        QCOMPARE(quality.size(), 1);
        QCOMPARE(quality.first().first().toInt(), 97);
        QCOMPARE(packetSource.size(), 1);
        QCOMPARE(packetSource.first().first().toString(), "R");
        QCOMPARE(lockedSource.size(), 1);
        QCOMPARE(lockedSource.first().first().toString(), "R");
        // While R holds the lock, an S packet changes only the packet source. Quality stays 97 and
        // the lock signal does not fire.
        in.feed.accept(feedDatagram('S', 40, 1));
        QCOMPARE(in.feed.feedQuality(), 97);
        QCOMPARE(packetSource.size(), 2);
        QCOMPARE(lockedSource.size(), 1);
        // An end-of-feed releases the lock and signals an empty locked source.
        in.feed.accept("E0000");
        QCOMPARE(lockedSource.size(), 2);
        QVERIFY(lockedSource.last().first().toString().isEmpty());
        // Once the lock is free, the S packet takes it and its loss of 40 gives the quality 60.
        in.feed.accept(feedDatagram('S', 40, 2));
        QCOMPARE(in.feed.feedQuality(), 60);
        QCOMPARE(in.labels.text(lblPercentage), "60%");
        QCOMPARE(lockedSource.last().first().toString(), "S");
    }

    void lock_otherSource_onlyChangesPacketSource()
    {
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(feedDatagram('R', 0, 1));
        // A packet from a source other than the locked one is not queued and does not update
        // quality, status or sequence.
        in.feed.accept(feedDatagram('S', 12, 2));
        QCOMPARE(in.queue.size(), 1);
        QCOMPARE(in.feed.PacketSource(), "S");
        QCOMPARE(in.feed.lockedSource(), "R");
        QCOMPARE(in.labels.text(lblPercentage), "100%");
        QCOMPARE(in.labels.text(lblStatus), "Receiving data from Kestrova Engine");
        QCOMPARE(in.feed.LastSequence(), 1);
    }

    void lock_endOfFeed_letsNextSourceTakeOver_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("released");
        // Only E followed by exactly four digits ends a feed. Three or five digits, or a letter
        // among them, do not.
        QTest::newRow("E0000") << QByteArray("E0000") << true;
        QTest::newRow("other digits") << QByteArray("E1234") << true;
        QTest::newRow("three digits") << QByteArray("E000") << false;
        QTest::newRow("five digits") << QByteArray("E00000") << false;
        QTest::newRow("letters") << QByteArray("E00A0") << false;
    }
    void lock_endOfFeed_letsNextSourceTakeOver()
    {
        QFETCH(QByteArray, end);
        QFETCH(bool, released);
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(feedDatagram('R', 0, 1));
        in.feed.accept(end);
        QCOMPARE(in.feed.lockedSource().isEmpty(), released);
        // An end-of-feed is not a packet, so the queue still holds only the first packet.
        QCOMPARE(in.queue.size(), 1);
        QCOMPARE(in.labels.text(lblPercentage), "100%");
        in.feed.accept(feedDatagram('S', 0, 1));
        // After release, the S packet is queued and its source is logged. Without release it is
        // dropped.
        QCOMPARE(in.queue.size(), released ? 2 : 1);
        QCOMPARE(in.logLines().contains("Engine       Receiving Data From Source - S"), released);
    }

    // Only the program whose packets are being taken can end its feed; another local
    // program's end-of-feed cannot hand the feed to whoever sends next.
    void lock_endOfFeedFromAnotherSender_keepsTheLock()
    {
        TestEnvironment env;
        Intake in(env);
        // Real sockets are needed here because the test depends on which address a datagram comes
        // from, which accept alone does not carry.
        in.feed.start(freeUdpPort());
        QUdpSocket engine;
        QUdpSocket intruder;
        QVERIFY(engine.bind(QHostAddress::LocalHost, 0) && intruder.bind(QHostAddress::LocalHost, 0));
        const auto send = [&](QUdpSocket &from, const QByteArray &datagram) {
            from.writeDatagram(datagram, QHostAddress::LocalHost, in.feed.localPort());
        };
        send(engine, feedDatagram('R', 0, 1));
        QTRY_COMPARE(in.queue.size(), 1);
        // While the engine holds the lock, the intruder's end-of-feed has no effect, and its S
        // packet only changes PacketSource.
        send(intruder, "E0000");
        send(intruder, feedDatagram('S', 0, 1));
        QTRY_COMPARE(in.feed.PacketSource(), "S");
        QCOMPARE(in.feed.lockedSource(), "R");
        QCOMPARE(in.queue.size(), 1);
        // An end-of-feed from the same sender that holds the lock does release it.
        send(engine, "E0000");
        QTRY_VERIFY(in.feed.lockedSource().isEmpty());
        // Once the lock is free, the intruder's next packet takes it.
        send(intruder, feedDatagram('S', 0, 2));
        QTRY_COMPARE(in.queue.size(), 2);
        QCOMPARE(in.feed.lockedSource(), "S");
    }

    void lock_silence_releasesAfterFiveQuietChecks()
    {
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(feedDatagram('R', 0, 1));
        for (int check = 1; check <= 4; ++check)
            in.feed.countQuietInterval();
        QCOMPARE(in.feed.NoDataTicks(), 4);
        QCOMPARE(in.feed.lockedSource(), "R");
        QVERIFY(in.feed.dataSourceDetected());
        // The fifth quiet check releases the lock and clears detection, while NoDataTicks still
        // reads 4.
        in.feed.countQuietInterval();
        QCOMPARE(in.feed.NoDataTicks(), 4);
        QVERIFY(in.feed.lockedSource().isEmpty());
        QVERIFY(!in.feed.dataSourceDetected());
        // The next packet, from any source, takes the lock and resets NoDataTicks to 0.
        in.feed.accept(feedDatagram('I', 0, 1));
        QCOMPARE(in.feed.lockedSource(), "I");
        QCOMPARE(in.feed.NoDataTicks(), 0);
    }

    void sequence_gapsAndRepeatsAreLogged_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("line");
        // A jump over a number and a repeat are both logged as sequence errors with the last and
        // received numbers.
        QTest::newRow("05 then 07") << 5 << 7 << "UDP          Sequence Error - Last: 5 Received: 7";
        QTest::newRow("05 then 05") << 5 << 5 << "UDP          Sequence Error - Last: 5 Received: 5";
        QTest::newRow("05 then 06") << 5 << 6 << "";
        // 60 followed by 1 is the wrap-around, and 33 followed by 1 is a restart. Neither is
        // logged.
        QTest::newRow("60 then 01") << 60 << 1 << "";
        QTest::newRow("restart at 01") << 33 << 1 << "";
    }
    void sequence_gapsAndRepeatsAreLogged()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, line);
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(feedDatagram('R', 0, first));
        in.feed.accept(feedDatagram('R', 0, second));
        // Both packets are queued whether or not the sequence is broken. The check only logs.
        QCOMPARE(in.queue.size(), 2);
        QCOMPARE(in.feed.LastSequence(), second);
        QStringList expected = {"Engine       Receiving Data From Source - R"};
        if (!line.isEmpty())
            expected.append(line);
        QCOMPARE(in.logLines(), expected);
    }

    void malformed_datagrams_areDroppedWithoutTrace_data()
    {
        const QByteArray good = feedDatagram('R', 0, 1);
        QTest::addColumn<QByteArray>("datagram");
        // Besides too short and too long, a non-digit in the digits and a wrong marker at offset
        // 11 also make a datagram unusable.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << good.left(14);
        QTest::newRow("one byte short") << good.left(1120);
        QTest::newRow("one byte long") << good + 'x';
        // 65507 bytes is the largest UDP payload over IPv4, so this row tests the largest datagram
        // that can arrive.
        QTest::newRow("largest datagram") << good + QByteArray(65507 - good.size(), 'x');
        QTest::newRow("letter in digits") << QByteArray(good).replace(2, 1, "x");
        QTest::newRow("no /PF") << QByteArray(good).replace(11, 3, "/PX");
        QTest::newRow("binary") << QByteArray(1121, '\xff');
    }
    void malformed_datagrams_areDroppedWithoutTrace()
    {
        QFETCH(QByteArray, datagram);
        TestEnvironment env;
        Intake in(env);
        in.feed.accept(datagram);
        QVERIFY(in.queue.isEmpty());
        // Before any usable packet, PacketSource reads S. A dropped datagram leaves it, the lock,
        // the quality label and the log untouched.
        QCOMPARE(in.feed.PacketSource(), "S");
        QVERIFY(in.feed.lockedSource().isEmpty());
        QVERIFY(in.labels.text(lblPercentage).isEmpty());
        QVERIFY(in.logLines().isEmpty());
    }

    void udp_anyDatagramSize_onlyPacketsAreQueued()
    {
        TestEnvironment env;
        Intake in(env);
        in.feed.start(freeUdpPort());
        QVERIFY(in.feed.isActive());
        QUdpSocket sender;
        const QByteArray datagram = feedDatagram('R', 0, 1);
        // None of these is a packet: an empty datagram, the largest size, and a bare end-of-feed.
        // None of them reaches the queue, and the socket keeps reading afterwards.
        for (const QByteArray &junk : {QByteArray(), QByteArray(65507, 'z'), QByteArray("E0000")})
            sender.writeDatagram(junk, QHostAddress::LocalHost, in.feed.localPort());
        sender.writeDatagram(datagram, QHostAddress::LocalHost, in.feed.localPort());
        QTRY_COMPARE(in.queue.size(), 1);
        // Only the packet itself is queued, without the datagram's 5-byte prefix.
        QCOMPARE(in.queue.head(), datagram.mid(5));
        in.feed.stop();
        QVERIFY(!in.feed.isActive());
    }

    void udp_loopbackBroadcast_arrives()
    {
        TestEnvironment env;
        Intake in(env);
        in.feed.start(freeUdpPort());
        QUdpSocket sender;
        // A datagram sent to the loopback broadcast address must reach the bound socket as well.
        sender.writeDatagram(feedDatagram('R', 0, 1), QHostAddress("127.255.255.255"), in.feed.localPort());
        QTRY_COMPARE(in.queue.size(), 1);
    }

    void senders_allowList_decidesWhoFeeds_data()
    {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("taken");
        // Entries are addresses or address/prefix pairs, separated by commas.
        const QString station = "127.0.0.1/8, 192.168.1.20";
        QTest::newRow("default, loopback") << "127.0.0.1/8" << "127.0.0.1" << true;
        QTest::newRow("default, other loopback address") << "127.0.0.1/8" << "127.45.6.7" << true;
        QTest::newRow("default, engine on the network") << "127.0.0.1/8" << "192.168.1.20" << false;
        QTest::newRow("listed address") << station << "192.168.1.20" << true;
        // An IPv4 address mapped into IPv6 matches its plain IPv4 entry.
        QTest::newRow("listed address, IPv6-mapped") << station << "::ffff:192.168.1.20" << true;
        QTest::newRow("neighbour of listed address") << station << "192.168.1.21" << false;
        QTest::newRow("subnet") << "10.0.0.0/8" << "10.20.30.40" << true;
        QTest::newRow("outside subnet") << "10.0.0.0/8" << "11.0.0.1" << false;
        QTest::newRow("IPv6 address") << "::1" << "::1" << true;
        QTest::newRow("IPv6 subnet") << "127.0.0.1/8, fd00::/8" << "fd12:3456::7" << true;
        QTest::newRow("outside IPv6 subnet") << "127.0.0.1/8, fd00::/8" << "2001:db8::1" << false;
        QTest::newRow("IPv6 sender, IPv4 entries only") << station << "::1" << false;
        // An empty list refuses everyone, loopback included.
        QTest::newRow("empty list") << "" << "127.0.0.1" << false;
    }
    void senders_allowList_decidesWhoFeeds()
    {
        QFETCH(QString, allowed);
        QFETCH(QString, sender);
        QFETCH(bool, taken);
        TestEnvironment env;
        Intake in(env);
        in.settings.FeedSenders = allowed;
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 1, 1);
        // receive takes the sender's address as given, so the allow-list can be tested without
        // sockets.
        in.feed.receive(feedDatagram('R', 0, 1, packet), QHostAddress(sender));
        QCOMPARE(in.queue.size(), taken ? 1 : 0);
        // The refusal names the sender and the settings key where it must be added.
        const QString refusal = "UDP          Feed From " + sender
            + " Refused - Add It To FeedSenders In Software\\Quellmark\\Pellador\\Settings";
        QCOMPARE(in.logLines().contains(refusal), !taken);
        QCOMPARE(in.feed.lockedSource(), taken ? "R" : "");
    }

    // A sender that keeps trying is named once a minute, whoever tries in between.
    void senders_refusal_loggedOncePerMinute()
    {
        TestEnvironment env;
        Intake in(env);
        const QByteArray datagram = feedDatagram('R', 0, 1);
        const QString refusal = " Refused - Add It To FeedSenders In Software\\Quellmark\\Pellador\\Settings";
        // The first refusal is logged at time 0. A repeat at 30000 ms and another sender at 59000
        // ms are not logged. At 60000 ms the second sender is named.
        in.feed.receive(datagram, QHostAddress("192.0.2.7"));
        env.clock.advance(30000);
        in.feed.receive(datagram, QHostAddress("192.0.2.7"));
        env.clock.advance(29000);
        in.feed.receive(datagram, QHostAddress("198.51.100.9"));
        QCOMPARE(in.logLines(), QStringList{"UDP          Feed From 192.0.2.7" + refusal});
        env.clock.advance(1000);
        in.feed.receive(datagram, QHostAddress("198.51.100.9"));
        QCOMPARE(in.logLines(), QStringList({"UDP          Feed From 192.0.2.7" + refusal,
                                             "UDP          Feed From 198.51.100.9" + refusal}));
        // Refused datagrams are never queued, logged or not.
        QVERIFY(in.queue.isEmpty());
    }

    void senders_unreadableEntry_isNamedOnceAndAllowsNothing()
    {
        TestEnvironment env;
        Intake in(env);
        // engine-host is not an address, and a /40 prefix is beyond IPv4's 32 bits. Each is logged
        // once, even over three packets, and the readable entry still admits loopback.
        in.settings.FeedSenders = "127.0.0.1/8, engine-host, 10.0.0.1/40";
        for (int n = 1; n <= 3; ++n)
            in.feed.receive(feedDatagram('R', 0, n), QHostAddress::LocalHost);
        QCOMPARE(in.queue.size(), 3);
        QCOMPARE(in.logLines(), QStringList({"UDP          FeedSenders Entry Not Understood - engine-host",
                                             "UDP          FeedSenders Entry Not Understood - 10.0.0.1/40",
                                             "Engine       Receiving Data From Source - R"}));
    }

    // The sender's real address decides: loopback left out of the list refuses this machine.
    void udp_senderNotListed_isRefusedWithLogLine()
    {
        TestEnvironment env;
        Intake in(env);
        // With loopback missing from the list, a sender on this machine is refused under its real
        // address 127.0.0.1.
        in.settings.FeedSenders = "192.168.1.20";
        in.feed.start(freeUdpPort());
        QUdpSocket sender;
        sender.writeDatagram(feedDatagram('R', 0, 1), QHostAddress::LocalHost, in.feed.localPort());
        QTRY_COMPARE(in.logLines(), QStringList{"UDP          Feed From 127.0.0.1 Refused - Add It To FeedSenders In "
                                                "Software\\Quellmark\\Pellador\\Settings"});
        QVERIFY(in.queue.isEmpty());
        // The changed list applies to the next datagram without restarting the socket.
        in.settings.FeedSenders = "192.168.1.20, 127.0.0.1";
        sender.writeDatagram(feedDatagram('R', 0, 2), QHostAddress::LocalHost, in.feed.localPort());
        QTRY_COMPARE(in.queue.size(), 1);
    }

    // One socket takes senders of both families: IPv6 ones when FeedSenders lists them,
    // IPv4 ones and the engine's loopback broadcast as before, each named by its own address.
    void udp_sendersOfEitherFamily_takenWhenListed_data()
    {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("refusedSender"); // empty when the datagram is taken
        const QString mixed = "127.0.0.1/8, ::1/128, fd00::/8";
        QTest::newRow("IPv6 loopback, listed") << mixed << "::1" << "";
        QTest::newRow("IPv6 loopback, IPv4 entries only") << "127.0.0.1/8, 192.168.1.0/24" << "::1" << "::1";
        QTest::newRow("IPv4 loopback, mixed list") << mixed << "127.0.0.1" << "";
        QTest::newRow("IPv4 loopback broadcast, mixed list") << mixed << "127.255.255.255" << "";
        QTest::newRow("IPv4 loopback, IPv6 entries only") << "::1/128, fd00::/8" << "127.0.0.1" << "127.0.0.1";
    }
    void udp_sendersOfEitherFamily_takenWhenListed()
    {
        QFETCH(QString, allowed);
        QFETCH(QString, destination);
        QFETCH(QString, refusedSender);
        const QHostAddress to(destination);
        // Rows that send over IPv6 are skipped on machines without ::1. The IPv4 rows still run.
        if (to.protocol() == QAbstractSocket::IPv6Protocol && !hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address (::1) to send from.");
        TestEnvironment env;
        Intake in(env);
        in.settings.FeedSenders = allowed;
        in.feed.start(freeUdpPort());
        QUdpSocket sender;
        sender.writeDatagram(feedDatagram('R', 0, 1), to, in.feed.localPort());
        if (refusedSender.isEmpty()) {
            // A datagram that is taken logs only the source line. A refused one logs only the
            // refusal, naming the sender.
            QTRY_COMPARE(in.queue.size(), 1);
            QCOMPARE(in.logLines(), QStringList{"Engine       Receiving Data From Source - R"});
            return;
        }
        QTRY_COMPARE(in.logLines(), QStringList{"UDP          Feed From " + refusedSender
                                                + " Refused - Add It To FeedSenders In "
                                                  "Software\\Quellmark\\Pellador\\Settings"});
        QVERIFY(in.queue.isEmpty());
    }

    // A feeding program sending to ::1 feeds the server, and its end-of-feed releases the lock.
    void udp_feedSenderToIpv6Loopback_feedsTheServer()
    {
        if (!hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address (::1) to send to.");
        TestEnvironment env;
        Intake in(env);
        in.settings.FeedSenders = "127.0.0.1/8, ::1/128";
        in.feed.start(freeUdpPort());
        FeedSender sender;
        // The FeedSender that the feeding side uses is aimed at ::1, so the packet and the
        // end-of-feed both come in over IPv6.
        sender.activate("::1", in.feed.localPort());
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 1, 1);
        sender.sendPacket(1, packet);
        QTRY_COMPARE(in.queue.size(), 1);
        QCOMPARE(in.queue.head(), packet);
        QCOMPARE(in.feed.lockedSource(), "R");
        sender.sendEndOfFeed();
        QTRY_VERIFY(in.feed.lockedSource().isEmpty());
    }

    void udp_portOutOfRange_raisesError()
    {
        TestEnvironment env;
        Intake in(env);
        // 65536 is one past the largest 16-bit port, so start throws RunTimeError.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, in.feed.start(65536));
    }
};

QTEST_GUILESS_MAIN(FeedIntakeTest)
#include "tst_feedintake.moc"
