#include "common/wire/InvertBytes.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <vector>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

constexpr int Readers = 20;
constexpr int StormConnections = 340; // ten seconds at the storm's rate
constexpr int StormGapMs = 29;        // about 34 connections a second
constexpr int FeedGapMs = 100;        // ten packets a second

// A logon of about 2 kB that no other connection sends.
QByteArray stormLogon(int number)
{
    const QByteArray name = "storm" + QByteArray::number(number);
    return "ByteBlast Client|NM-" + name + '-' + name.repeated(1960 / int(name.size())) + "|V2";
}

// Connections that log on once each and leave, one every StormGapMs.
class Storm : public QObject
{
public:
    explicit Storm(quint16 port)
        : m_port(port)
    {
        connect(&m_timer, &QTimer::timeout, this, &Storm::connectOne);
        m_timer.start(StormGapMs);
    }

    int started() const { return m_started; }
    bool done() const { return m_started == StormConnections; }

private:
    void connectOne()
    {
        if (done()) {
            m_timer.stop();
            return;
        }
        auto *socket = new QTcpSocket(this);
        const QByteArray logon = InvertBytes(stormLogon(++m_started));
        connect(socket, &QTcpSocket::connected, socket, [socket, logon] {
            socket->write(logon);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    QTimer m_timer;
    int m_started = 0;
};

} // namespace

class ClientStormTest : public QObject
{
    Q_OBJECT

private slots:
    // Hundreds of passing connections, each with its own 2 kB logon, while readers take
    // a steady feed: no reader is dropped, every reader gets every packet, and the client
    // list holds the readers alone.
    void passingConnections_withDifferentLogons_dropNoReader()
    {
        TestEnvironment env;
        ServerUnderTest s(env, {{"MaxUsers", "100"}, {"MaxUsersPerAddress", "200"}});
        std::vector<std::unique_ptr<ByteBlasterClient>> readers;
        QStringList readerLines;
        for (int n = 1; n <= Readers; ++n) {
            readers.push_back(s.connectClient());
            QVERIFY(readers.back());
            const QByteArray who = "reader" + QByteArray::number(n) + "@example.org";
            readers.back()->sendLogon("ByteBlast Client|NM-" + who + "|V2");
            readerLines.append(QStringLiteral("%1 - 127.0.0.1 %2 2").arg(n, 3, 10, QChar('0')).arg(QString(who)));
        }
        QTRY_COMPARE(s.server.clients().clientList().rowCount(), Readers);

        // The manual clock follows real time from a second that runs no minute duties.
        const QDateTime start(env.clock.now().date(), QTime(10, 0, 1));
        QElapsedTimer elapsed;
        elapsed.start();
        env.clock.setNow(start);
        s.server.startTimers();

        QUdpSocket feeder;
        QByteArray everything;
        int sent = 0;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            env.clock.setNow(start.addMSecs(elapsed.elapsed()));
            ++sent;
            const QByteArray packet = emwinPacket("STORM.TXT", sent, 9999, char('A' + sent % 26));
            everything += packet;
            feeder.writeDatagram(feedDatagram('R', 0, (sent - 1) % 60 + 1, packet), QHostAddress::LocalHost, s.udpPort);
        });
        feed.start(FeedGapMs);
        Storm storm(s.tcpPort);
        QVERIFY(QTest::qWaitFor([&] { return storm.done(); }, 40000));
        QTest::qWait(500);
        feed.stop();

        for (const auto &reader : readers) {
            QVERIFY(!reader->isClosed());
            QTRY_COMPARE(reader->decoded().size(), everything.size());
            QVERIFY(reader->decoded() == everything);
        }
        QVERIFY(sent >= StormConnections * StormGapMs / FeedGapMs);
        QTRY_COMPARE(s.server.clients().clientList().stringList(), readerLines);
        QVERIFY(serverLogLines(env).filter("Pending Packets Exceeds Maximum").isEmpty());
        s.server.stopServing();
    }
};

QTEST_GUILESS_MAIN(ClientStormTest)
#include "tst_clientstorm.moc"
