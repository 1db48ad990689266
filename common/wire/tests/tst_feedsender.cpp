/*
 * Tests FeedSender against a real UDP socket on the loopback interface. A receiver binds to a port
 * the system picks, the sender is activated toward it, and the datagrams that arrive are compared
 * byte for byte with the expected head plus packet. Other cases check the sent counter, that
 * sending while inactive throws, and that a non-numeric host is refused.
 */
#include "common/RunTimeError.h"
#include "common/wire/FeedSender.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;

class FeedSenderTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray blockSeven()
    {
        // The block is built by hand (six-byte frame, 78-byte header, CRLF, 1024-byte body,
        // six-byte trailer), so these cases do not rely on EmwinPacket.
        return QByteArray(6, '\0')
            + QByteArray("/PFZFPSFOAL.TXT/PN 7    /PT 9    /CS 0     /FD3/2/2026 3:04:05 PM").leftJustified(78, ' ')
            + "\r\n" + QByteArray(1024, '\0') + QByteArray(6, '\0');
    }

    static QList<QByteArray> receiveAll(QUdpSocket &receiver, int count)
    {
        QList<QByteArray> received;
        while (received.size() < count) {
            // It waits up to two seconds only when nothing is pending and stops on a timeout. The
            // short list then fails the comparison rather than hanging the test.
            if (!receiver.hasPendingDatagrams() && !receiver.waitForReadyRead(2000))
                break;
            while (receiver.hasPendingDatagrams())
                received.append(receiver.receiveDatagram().data());
        }
        return received;
    }

private slots:
    void sender_deliversDatagramsAndEndOfFeedOnLoopback_data()
    {
        QTest::addColumn<QString>("remoteHost");
        QTest::addColumn<QHostAddress>("receiverAddress");
        QTest::newRow("loopback host") << "127.0.0.1" << QHostAddress(QHostAddress::LocalHost);
        // A broadcast destination is not the loopback host address, so this receiver binds to the
        // IPv4 wildcard to get it.
        QTest::newRow("loopback broadcast, the default") << "127.255.255.255" << QHostAddress(QHostAddress::AnyIPv4);
    }
    void sender_deliversDatagramsAndEndOfFeedOnLoopback()
    {
        QFETCH(QString, remoteHost);
        QFETCH(QHostAddress, receiverAddress);
        QUdpSocket receiver;
        QVERIFY(receiver.bind(receiverAddress, 0));
        FeedSender sender;
        sender.activate(remoteHost, receiver.localPort());
        QVERIFY(sender.isActive());
        // Reading the option back shows the socket carries the value activate set.
        QCOMPARE(sender.typeOfService(), FeedSender::TypeOfService);

        sender.sendPacket(7, blockSeven());
        sender.sendPacket(8, blockSeven());
        sender.sendEndOfFeed();

        QCOMPARE(receiveAll(receiver, 3),
                 (QList<QByteArray>{"R0007" + blockSeven(), "R0008" + blockSeven(), "E0000"}));
    }

    void sender_carriesAnIngestProgramsLetterAndLossDigits()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        FeedSender sender;
        sender.activate(QStringLiteral("127.0.0.1"), receiver.localPort());
        // The given letter and digits go out as written: S, 4 and 60 become "S0460".
        sender.sendDatagram({'S', 4, 60, blockSeven()});
        QCOMPARE(receiveAll(receiver, 1), QList<QByteArray>{"S0460" + blockSeven()});
        // The count is this sender's own, so a fresh sender shows exactly the one datagram.
        QCOMPARE(sender.datagramsSent(), 1);
    }

    void sender_inactive_throwsInsteadOfSending()
    {
        FeedSender sender;
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.sendPacket(1, blockSeven()));
        // Port 9 is only a target, and nothing is sent to it; the point is that deactivate makes
        // the next send throw.
        sender.activate(QStringLiteral("127.0.0.1"), 9);
        sender.deactivate();
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.sendEndOfFeed());
    }

    void sender_addressThatIsNoAddress_isRefused()
    {
        FeedSender sender;
        QVERIFY_THROWS_EXCEPTION(RunTimeError, sender.activate(QStringLiteral("not.an.address"), 9510));
        // activate closes the socket before checking the address, so a refused address leaves the
        // sender inactive.
        QVERIFY(!sender.isActive());
    }
};

QTEST_GUILESS_MAIN(FeedSenderTest)
#include "tst_feedsender.moc"
