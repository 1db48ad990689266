#include "engine/core/Engine.h"
#include "engine/core/tests/KestrovaStation.h"
#include "engine/core/MainTick.h"
#include "tests/support/PseudoTerminalPair.h"
#include "engine/queues/QueueState.h"
#include "engine/core/tests/RealLine.h"
#include "tests/support/SerialPackets.h"
#include "tests/support/TestEnvironment.h"
#include "engine/output/TransmitPort.h"
#include "engine/core/ui/frmMain.h"

#include <QApplication>
#include <QRegularExpression>

using namespace quellmark;
using namespace quellmark::kestrova;

using namespace SerialPackets;
using RealLine::randomBytes;

// The whole engine, for real: files dropped into the ingest directory leave on a serial
// line (a socat pseudo-terminal pair) and as feed datagrams on loopback.
class TransmitPathTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void droppedFiles_leaveAsPacketsHigherPriorityFirst()
    {
        RealLine::Station station;
        auto &[env, pair, feed] = station;
        QVERIFY(feed.bound);
        env.writeBytes("KvList0.txt", "URGENT*\r\n");
        env.writeBytes("KvList4.txt", "ROUTINE*\r\n");
        const QByteArray routine = randomBytes(6 * 1024 + 300);
        const QByteArray urgent = randomBytes(2 * 1024 + 17);
        env.writeBytes("QmData/RxFiles/ROUTINE.TXT", routine);

        FarEndReader far(pair.farEnd);
        KestrovaStation program(env.programDir());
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
        QTRY_VERIFY_WITH_TIMEOUT(feed.collect() >= packets.size(), 5000);
        const QString mismatch = feed.mismatchWith(packets);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        program.mainWindow()->exitProgram();
    }

    // The far end of the line goes away while a file is half sent and comes back after two
    // attempts to open the port again have failed: the engine opens the port again by itself,
    // takes in a file meanwhile, and both outputs
    // go on where they stopped, with no packet missing or cut on either. The line may repeat
    // the packet it was sending when the far end went, which a receiver drops.
    void farEndClosedAndBack_portReopensAndBothOutputsResumeWhole()
    {
        RealLine::Station station;
        auto &[env, pair, feed] = station;
        const RealLine::CountingClock clock;
        QVERIFY(feed.bound);
        env.writeBytes("KvList0.txt", "FIRST*\r\n");
        env.writeBytes("KvList1.txt", "SECOND*\r\n");
        const QByteArray first = randomBytes(8 * 1024 - 100);
        const QByteArray second = randomBytes(3 * 1024);
        env.writeBytes("QmData/RxFiles/FIRST.TXT", first);

        auto far = std::make_unique<FarEndReader>(pair.farEnd);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        Engine &engine = *program.engine();
        // The far end goes away right after a whole packet has arrived and before the
        // next one leaves, so the line before the break holds only whole packets.
        QByteArray beforeBreak;
        // clang before 16 cannot capture a structured binding, so the lambda names it anew.
        QObject::connect(&far->reader, &QSerialPort::readyRead, &far->reader, [&, &line = pair] {
            const qsizetype packets = packetsIn(far->received).size();
            if (!beforeBreak.isEmpty() || packets < 3 || far->received.size() != packets * PacketSize
                || engine.mainTick().feedSequence() - 1 != packets)
                return;
            beforeBreak = far->received;
            line.stop();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!beforeBreak.isEmpty(), 20000);
        far.reset();
        QFile::remove(pair.engineEnd); // so that no later terminal is met under the old name
        QFile::remove(pair.farEnd);

        QTRY_VERIFY_WITH_TIMEOUT(engine.transmitPort().isReopening(), 5000);
        const int attemptsBefore = clock.ranAfter(TransmitPort::ReopenIntervalMs);
        env.writeBytes("QmData/RxFiles/SECOND.TXT", second);
        QTRY_VERIFY_WITH_TIMEOUT(clock.ranAfter(TransmitPort::ReopenIntervalMs) >= attemptsBefore + 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(engine.queues().entries(1), QStringList{"SECOND.TXT"}, 5000);
        QVERIFY(engine.transmitPort().isReopening());
        QCOMPARE(engine.labels().text("lblDataRate"), "No Com Port Open");

        pair.start();
        far = std::make_unique<FarEndReader>(pair.farEnd);
        const QList<ReceivedPacket> sentBefore = packetsIn(beforeBreak);
        const auto afterBreak = [&] {
            QList<ReceivedPacket> received = packetsIn(far->received);
            if (!received.isEmpty() && received.first().bytes == sentBefore.last().bytes)
                received.removeFirst();
            return received;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sentBefore.size() + afterBreak().size() >= 11, 20000);
        QVERIFY(engine.transmitPort().ComPortOpen());
        const QList<ReceivedPacket> packets = sentBefore + afterBreak();
        QCOMPARE(packets.size(), 11);
        QCOMPARE(far->received.size() % PacketSize, 0); // never half a packet on the line
        QCOMPARE(reassembled(packets, "FIRST.TXT", first.size()), first);
        QCOMPARE(reassembled(packets, "SECOND.TXT", second.size()), second);

        // The feed carried exactly the packets of the line, numbered without a gap: the
        // datagram of the stop follows the last of them.
        program.mainWindow()->exitProgram();
        QTRY_VERIFY_WITH_TIMEOUT(feed.collect() > 0 && feed.datagrams.last() == "E0000", 5000);
        QCOMPARE(feed.collect(), packets.size() + 1);
        const QString mismatch = feed.mismatchWith(packets);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // One line when the port was lost, one when it was back.
        const QStringList portLines = env.logMessages("KvLog.txt", "Comm1");
        QCOMPARE(portLines.size(), 2);
        QVERIFY2(portLines.first().startsWith("Error # 57, "), qPrintable(portLines.first()));
        QCOMPARE(portLines.last(), "Com Port # 1 opened again for transmit.");
    }
};

QTEST_MAIN(TransmitPathTest)
#include "tst_transmitpath.moc"
