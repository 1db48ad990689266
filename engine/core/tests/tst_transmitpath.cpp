#include "Engine.h"
#include "KestrovaProgram.h"
#include "PseudoTerminalPair.h"
#include "RegistryStore.h"
#include "SerialPackets.h"
#include "SettingNames.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QApplication>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUdpSocket>

using namespace SerialPackets;

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

// The whole engine, for real: files dropped into the ingest directory leave on a serial
// line (a socat pseudo-terminal pair) and as feed datagrams on loopback.
class TransmitPathTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void droppedFiles_leaveAsPacketsHigherPriorityFirst()
    {
        TestEnvironment env;
        Clock::install(nullptr); // the serial line runs in real time
        PseudoTerminalPair pair(env.programDir());
        QUdpSocket feed;
        QVERIFY(feed.bind(QHostAddress::LocalHost, 0));
        {
            RegistryStore store;
            store.write(StoreKeys::Ports, "COM1", pair.engineEnd);
            store.write(StoreKeys::Settings, Setting::ComBaud, "115200");
            store.write(StoreKeys::Settings, Setting::TxDelay, "0");
            store.write(StoreKeys::Settings, Setting::PacketHost, "1");
            store.write(StoreKeys::Settings, Setting::UdpAddress, "127.0.0.1");
            store.write(StoreKeys::Settings, Setting::UdpPort, QString::number(feed.localPort()));
            store.write(StoreKeys::Settings, Setting::FillFile, env.path("no-fill-file"));
        }
        env.writeBytes("KvList0.txt", "URGENT*\r\n");
        env.writeBytes("KvList4.txt", "ROUTINE*\r\n");
        const QByteArray routine = randomBytes(6 * 1024 + 300);
        const QByteArray urgent = randomBytes(2 * 1024 + 17);
        env.writeBytes("QmData/RxFiles/ROUTINE.TXT", routine);

        FarEndReader far(pair.farEnd);
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        QTRY_VERIFY(program.engine()->isTimerActive()); // once the key-up delay has passed
        // The routine file is under way when the urgent one arrives.
        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received).size() >= 2, 10000);
        env.writeBytes("QmData/RxFiles/urgent.txt", urgent);

        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received).size() >= 10, 20000);
        const QList<ReceivedPacket> packets = packetsIn(far.received);
        QStringList order;
        for (const ReceivedPacket &packet : packets)
            order << packet.name + ":" + QString::number(packet.block);
        const qsizetype firstUrgent = order.indexOf("URGENT.TXT:1");
        QVERIFY2(firstUrgent > 0, qPrintable(order.join(' ')));
        QCOMPARE(order.mid(firstUrgent, 3), (QStringList{"URGENT.TXT:1", "URGENT.TXT:2", "URGENT.TXT:3"}));
        QVERIFY2(order.indexOf(QRegularExpression("ROUTINE.TXT:7")) > firstUrgent + 2, qPrintable(order.join(' ')));
        QCOMPARE(reassembled(packets, "ROUTINE.TXT", routine.size()), routine);
        QCOMPARE(reassembled(packets, "URGENT.TXT", urgent.size()), urgent);

        // Every packet also went out as a feed datagram, in the same order.
        QList<QByteArray> datagrams;
        const auto collect = [&] {
            while (feed.hasPendingDatagrams())
                datagrams.append(feed.receiveDatagram().data());
            return datagrams.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(collect() >= packets.size(), 5000);
        for (int i = 0; i < packets.size(); ++i) {
            QCOMPARE(datagrams[i].left(5), QStringLiteral("R00%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1());
            QCOMPARE(datagrams[i].mid(5), packets[i].bytes);
        }
        program.mainWindow()->exitProgram();
    }
};

QTEST_MAIN(TransmitPathTest)
#include "tst_transmitpath.moc"
