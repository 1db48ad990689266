#include "engine/core/tests/RealLine.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::kestrova;

using namespace SerialPackets;
using RealLine::randomBytes;

namespace {

// A product as dropped into the ingest directory.
struct Product
{
    QString name;
    QByteArray bytes;
};

// The names of the products in the order their first packets came.
QStringList firstAppearances(const QList<ReceivedPacket> &packets)
{
    QStringList names;
    for (const ReceivedPacket &packet : packets) {
        if (!names.contains(packet.name))
            names.append(packet.name);
    }
    return names;
}

// Each block of each product that came more than once.
QStringList repeatedBlocks(const QList<ReceivedPacket> &packets)
{
    QSet<QString> seen;
    QStringList repeated;
    for (const ReceivedPacket &packet : packets) {
        const QString block = packet.name + ':' + QString::number(packet.block);
        if (seen.contains(block))
            repeated.append(block);
        seen.insert(block);
    }
    return repeated;
}

// Writes marker into the line at the engine's end, once the engine has ended, and returns
// where it arrives among the bytes of the far end; -1 when it does not. The line keeps its
// bytes in order, so once the marker is there nothing the engine sent is on its way.
qsizetype markLine(int engineEnd, const FarEndReader &far, const QByteArray &marker)
{
    if (::write(engineEnd, marker.constData(), size_t(marker.size())) != marker.size())
        return -1;
    qsizetype at = -1;
    const bool arrived = QTest::qWaitFor([&] { return (at = far.received.indexOf(marker)) >= 0; }, 5000);
    return arrived ? at : -1;
}

const QByteArray FirstRunEnded = QByteArrayLiteral("<first run ended>");
const QByteArray SecondRunEnded = QByteArrayLiteral("<second run ended>");

} // namespace

// The real engine program, stopped while a file is half sent and three lower queues hold
// files, then started again: every product reaches the serial line whole, in priority order.
class RestartTest : public QObject
{
    Q_OBJECT

private slots:
    void stoppedWhileSending_everyProductGoesOutWholeAfterTheRestart_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed (SIGKILL)") << true;
        QTest::newRow("clean stop (SIGTERM)") << false;
    }
    void stoppedWhileSending_everyProductGoesOutWholeAfterTheRestart()
    {
        QFETCH(bool, killed);
        RealLine::Station station;
        // Named references, not a structured binding: the lambdas below capture them.
        TestEnvironment &env = station.env;
        auto &pair = station.pair;
        // Held open so that the line survives the engine's stop: socat ends once no program
        // has the engine's end open.
        const int engineEndHeld = ::open(QFile::encodeName(pair.engineEnd).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(engineEndHeld >= 0);
        env.writeBytes("KvList1.txt", "BIG*\r\n");
        env.writeBytes("KvList2.txt", "C*\r\n");
        env.writeBytes("KvList4.txt", "E*\r\n");
        env.writeBytes("KvList6.txt", "G*\r\n");
        const Product big{"BIG.TXT", randomBytes(60 * 1024 - 7)};
        const QList<Product> queued = {{"C.TXT", randomBytes(2 * 1024)},
                                       {"E.TXT", randomBytes(3 * 1024 - 1)},
                                       {"G.TXT", randomBytes(1024 + 1)}};
        const int totalPackets = 60 + 2 + 3 + 2;
        env.writeBytes("QmData/RxFiles/" + big.name, big.bytes);

        FarEndReader far(pair.farEnd);
        QProcess engine;
        engine.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        engine.start(KESTROVA_PROGRAM, {});
        QVERIFY(engine.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received).size() >= 2, 20000);
        for (const Product &product : queued)
            env.writeBytes("QmData/RxFiles/" + product.name, product.bytes);
        // All three wait in KvXmit, and the journal names them.
        const auto allQueued = [&] {
            const QByteArray journal = env.readBytes("QmData/KvJournal.txt");
            return QDir(env.path("QmData/KvXmit")).entryList(QDir::Files).size() == 3
                && std::all_of(queued.cbegin(), queued.cend(),
                               [&](const Product &product) { return journal.contains(product.name.toLatin1()); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allQueued(), 10000);
        QVERIFY(packetsIn(far.received).size() < 40); // the big file is still half sent

        if (killed) {
            engine.kill();
        } else {
            engine.terminate();
        }
        QVERIFY(engine.waitForFinished(20000));
        QCOMPARE(engine.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        // A kill may cut a packet: the two runs are read apart.
        const qsizetype cut = markLine(engineEndHeld, far, FirstRunEnded);
        QVERIFY(cut >= 0);
        const QList<ReceivedPacket> beforeStop = packetsIn(far.received.left(cut));
        const qsizetype secondRun = cut + FirstRunEnded.size();

        engine.start(KESTROVA_PROGRAM, {});
        QVERIFY(engine.waitForStarted(10000));
        const qsizetype expectedAfter = killed ? totalPackets : totalPackets - beforeStop.size();
        QTRY_VERIFY_WITH_TIMEOUT(packetsIn(far.received.mid(secondRun)).size() >= expectedAfter, 30000);
        engine.terminate();
        QVERIFY(engine.waitForFinished(20000));
        const qsizetype end = markLine(engineEndHeld, far, SecondRunEnded);
        QVERIFY(end >= 0);
        const QList<ReceivedPacket> afterStart = packetsIn(far.received.mid(secondRun, end - secondRun));
        ::close(engineEndHeld);

        // After a kill the file cut off goes again from its first block; after a clean stop
        // it goes on at its next block, and no block goes twice.
        const QList<ReceivedPacket> counted = killed ? afterStart : beforeStop + afterStart;
        QCOMPARE(repeatedBlocks(counted), QStringList());
        QCOMPARE(counted.size(), totalPackets);
        QCOMPARE(reassembled(counted, big.name, big.bytes.size()), big.bytes);
        for (const Product &product : queued)
            QCOMPARE(reassembled(counted, product.name, product.bytes.size()), product.bytes);
        QCOMPARE(firstAppearances(counted), (QStringList{"BIG.TXT", "C.TXT", "E.TXT", "G.TXT"}));
        QCOMPARE(firstAppearances(afterStart).first(), "BIG.TXT");
    }
};

QTEST_GUILESS_MAIN(RestartTest)
#include "tst_restart.moc"
