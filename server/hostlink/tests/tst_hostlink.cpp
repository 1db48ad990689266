/*
 * Tests HostMasterLink and CommandListener against local QTcpServer peers. For the link, they
 * cover its socket options, reconnecting, the status each event carries and the refusal of bad
 * ports. For the listener, they cover loopback-only binding, a port already taken, and which peer
 * addresses count as local.
 */
#include "server/hostlink/CommandListener.h"
#include "tests/support/FreePorts.h"
#include "server/hostlink/HostMasterLink.h"
#include "common/RunTimeError.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

class HostLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void link_connectsWithKeepAliveAndSends()
    {
        TestEnvironment env;
        QTcpServer hostMaster;
        QVERIFY(hostMaster.listen(QHostAddress::LocalHost, 0));
        HostMasterLink link;
        QVERIFY(!link.isConnected());
        // Before any connection, send refuses and its SendResult converts to false.
        QVERIFY(!link.send("WhatsMyIP?"));
        link.connectTo("127.0.0.1", hostMaster.serverPort());
        QTRY_VERIFY(link.isConnected());
        QTRY_VERIFY(hostMaster.hasPendingConnections());
        QTcpSocket *peer = hostMaster.nextPendingConnection();
        // Once connected, keep-alive is on and the read buffer is capped at InBufferSize.
        QCOMPARE(link.socket().socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
        QCOMPARE(link.socket().readBufferSize(), qint64(HostMasterLink::InBufferSize));
        QVERIFY(link.send("WhatsMyIP?"));
        QByteArray received;
        // Reads are gathered until exactly the sent bytes have arrived, with no line end added.
        QTRY_COMPARE(received += peer->readAll(), QByteArray("WhatsMyIP?"));
    }

    void link_connectAgain_dropsTheOldConnection()
    {
        TestEnvironment env;
        QTcpServer hostMaster;
        QVERIFY(hostMaster.listen(QHostAddress::LocalHost, 0));
        HostMasterLink link;
        link.connectTo("127.0.0.1", hostMaster.serverPort());
        QTRY_VERIFY(hostMaster.hasPendingConnections());
        QTcpSocket *first = hostMaster.nextPendingConnection();
        link.connectTo("127.0.0.1", hostMaster.serverPort());
        // Connecting again closes the old socket, which the peer sees as unconnected, and the new
        // connection then comes up.
        QTRY_VERIFY(first->state() == QAbstractSocket::UnconnectedState);
        QTRY_VERIFY(link.isConnected());
    }

    void link_events_carryTheirStatus()
    {
        TestEnvironment env;
        HostMasterLink link;
        QSignalSpy connected(&link, &HostMasterLink::connected);
        QSignalSpy disconnected(&link, &HostMasterLink::disconnected);
        // Sending with no connection reports the link's NotConnected number.
        QCOMPARE(link.send("WhatsMyIP?").error, HostMasterLink::NotConnected);

        const RefusingTcpPort refusing;
        link.connectTo("127.0.0.1", refusing.port());
        QTRY_COMPARE(connected.size(), 1);
        // A refused attempt comes as a connected event carrying 10061, with no disconnected event.
        QCOMPARE(connected.first().first().toInt(), 10061);
        QCOMPARE(disconnected.size(), 0);

        QTcpServer hostMaster;
        QVERIFY(hostMaster.listen(QHostAddress::LocalHost, 0));
        link.connectTo("127.0.0.1", hostMaster.serverPort());
        QTRY_COMPARE(connected.size(), 2);
        // A successful connect carries status 0.
        QCOMPARE(connected.last().first().toInt(), 0);
        QTRY_VERIFY(hostMaster.hasPendingConnections());
        hostMaster.nextPendingConnection()->disconnectFromHost();
        QTRY_COMPARE(disconnected.size(), 1);
        // A peer that closes normally gives one disconnected event with status 0.
        QCOMPARE(disconnected.first().first().toInt(), 0);
    }

    void link_portOutOfRange_raisesError()
    {
        HostMasterLink link;
        // Ports above and below the valid range both throw.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, link.connectTo("127.0.0.1", 70000));
        QVERIFY_THROWS_EXCEPTION(RunTimeError, link.connectTo("127.0.0.1", -1));
    }

    void commandListener_listensOnLoopbackOnlyAndKeepsLocalPeers()
    {
        TestEnvironment env;
        CommandListener listener;
        listener.startListening(freeTcpPort());
        QVERIFY(listener.isListening());
        // Bound to IPv4 loopback only.
        QCOMPARE(listener.localAddress(), QHostAddress(QHostAddress::LocalHost));
        QTcpSocket local;
        local.connectToHost(QHostAddress::LocalHost, listener.localPort());
        QVERIFY(local.waitForConnected(5000));
        // A local peer stays connected for at least 100 ms.
        QVERIFY(!local.waitForDisconnected(100));
        listener.stopListening();
        QVERIFY(!listener.isListening());
    }

    void commandListener_portInUse_raisesError()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        CommandListener listener;
        // A port already bound elsewhere makes startListening throw.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, listener.startListening(taken.serverPort()));
    }

    void commandListener_localPeer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << true;
        QTest::newRow("other loopback") << "127.0.0.2" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.1" << true;
        QTest::newRow("documentation address") << "192.0.2.7" << false;
        QTest::newRow("mapped remote") << "::ffff:198.51.100.3" << false;
        QTest::newRow("IPv6 remote") << "2001:db8::1" << false;
    }
    void commandListener_localPeer()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(CommandListener::isLocalPeer(QHostAddress(address)), local);
    }
};

QTEST_GUILESS_MAIN(HostLinkTest)
#include "tst_hostlink.moc"
