/*
 * Tests the feed datagrams: a five-character head of R and a four-digit sequence before each
 * packet, the end-of-feed marker, the sequence running 1 to 60 and back, and FeedSender delivering
 * them over UDP loopback, refusing to send while inactive and refusing an address it cannot read.
 */
#include "FeedDatagram.h"
#include "FeedSender.h"
#include "OutputTestSupport.h"
#include "RunTimeError.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

class FeedDatagramTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray blockSeven()
    {
        // expectedPacket gives 6 + 78 + 2 + 1024 + 6 = 1116 bytes.
        return expectedPacket(QStringLiteral("/PFZFPSFOAL.TXT/PN 7    /PT 9    /CS 0     /FD3/2/2026 3:04:05 PM"),
                              QByteArray(1024, '\0'));
    }

    static QList<QByteArray> receiveAll(QUdpSocket &receiver, int count)
    {
        QList<QByteArray> received;
        while (received.size() < count) {
            // Each wait lasts at most two seconds, so a lost datagram ends the loop with fewer
            // results and fails the comparison instead of hanging.
            if (!receiver.hasPendingDatagrams() && !receiver.waitForReadyRead(2000))
                break;
            while (receiver.hasPendingDatagrams())
                received.append(receiver.receiveDatagram().data());
        }
        return received;
    }

private slots:
    void forPacket_layout_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("first") << 1 << QByteArray("R0001");
        QTest::newRow("seventh") << 7 << QByteArray("R0007");
        QTest::newRow("last") << 60 << QByteArray("R0060");
    }
    void forPacket_layout()
    {
        QFETCH(int, sequence);
        QFETCH(QByteArray, head);
        const QByteArray datagram = FeedDatagram::forPacket(sequence, blockSeven());
        // The five-character head plus the 1116-byte packet.
        QCOMPARE(datagram.size(), 1121);
        QCOMPARE(datagram.left(5), head);
        // The head plus six NUL bytes puts the header text at offset 11.
        QCOMPARE(datagram.mid(11, 3), QByteArray("/PF"));
        QCOMPARE(datagram.mid(5), blockSeven());
    }

    void endOfFeed_isFiveCharacters()
    {
        QCOMPARE(FeedDatagram::endOfFeed(), QByteArray("E0000"));
    }

    void nextSequence_runsOneToSixtyThenOne()
    {
        QList<int> run;
        int sequence = FeedDatagram::FirstSequence;
        // 61 steps cover one full round and the wrap back to 1.
        for (int i = 0; i < 61; ++i) {
            run.append(sequence);
            sequence = FeedDatagram::nextSequence(sequence);
        }
        QCOMPARE(run.first(), 1);
        QCOMPARE(run.at(59), 60);
        QCOMPARE(run.at(60), 1);
        for (int i = 1; i < 60; ++i)
            QCOMPARE(run.at(i), run.at(i - 1) + 1);
    }

    void sender_deliversDatagramsAndEndOfFeedOnLoopback_data()
    {
        QTest::addColumn<QString>("remoteHost");
        QTest::addColumn<QHostAddress>("receiverAddress");
        QTest::newRow("loopback host") << "127.0.0.1" << QHostAddress(QHostAddress::LocalHost);
        // Receiving broadcast needs the socket bound to the any address rather than to one host
        // address.
        QTest::newRow("loopback broadcast, the default") << "127.255.255.255" << QHostAddress(QHostAddress::AnyIPv4);
    }
    void sender_deliversDatagramsAndEndOfFeedOnLoopback()
    {
        QFETCH(QString, remoteHost);
        QFETCH(QHostAddress, receiverAddress);
        QUdpSocket receiver;
        // Port 0 lets the system pick a free port, which the sender is then pointed at.
        QVERIFY(receiver.bind(receiverAddress, 0));
        FeedSender sender;
        sender.activate(remoteHost, receiver.localPort());
        QVERIFY(sender.isActive());
        QCOMPARE(sender.typeOfService(), FeedSender::TypeOfService);

        // Two packets and the marker must arrive as three separate datagrams, each packet behind
        // its own sequence head.
        sender.sendPacket(7, blockSeven());
        sender.sendPacket(8, blockSeven());
        sender.sendEndOfFeed();

        QCOMPARE(receiveAll(receiver, 3),
                 (QList<QByteArray>{"R0007" + blockSeven(), "R0008" + blockSeven(), "E0000"}));
    }

    void sender_inactive_throwsInsteadOfSending()
    {
        FeedSender sender;
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.sendPacket(1, blockSeven()));
        sender.activate(QStringLiteral("127.0.0.1"), 9);
        // A sender deactivated after activation refuses like one never activated.
        sender.deactivate();
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.sendEndOfFeed());
    }

    void sender_addressThatIsNoAddress_isRefused()
    {
        FeedSender sender;
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.activate(QStringLiteral("not.an.address"), 9510));
        QVERIFY(!sender.isActive());
    }
};

QTEST_GUILESS_MAIN(FeedDatagramTest)
#include "tst_feeddatagram.moc"
