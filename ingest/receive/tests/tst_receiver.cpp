/*
 * Tests Receiver, which takes raw stream bytes through feed(), decodes packets, assembles products
 * and writes them to the ingest directory named in ReceiveSettings. Streams are built with
 * PacketStream helpers. Each test gets a fresh TestEnvironment and settings in init(). log
 * collects every logged line, and the environment's clock is advanced by hand to move through the
 * duplicate window.
 */
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/receive/Receiver.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;
using PacketStream::a;
using PacketStream::b;
using PacketStream::damaged;
using PacketStream::NameA;
using PacketStream::NameB;
using PacketStream::ProductA;
using PacketStream::ProductB;

class ReceiverTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        settings.ingestPath = env->path(QStringLiteral("RxFiles"));
        settings.spoolPath = env->path(QStringLiteral("RxSpool"));
        // The ingest directory exists from the start; the spool path is only named.
        QVERIFY(QDir().mkpath(settings.ingestPath));
        log.clear();
    }
    void cleanup() { env.reset(); }

    void stream_becomesProductFiles()
    {
        Receiver receiver(settings, recorder());
        QSignalSpy packets(&receiver, &Receiver::packetReceived);
        // Leading noise and a trailing FILLFILE.TXT packet surround the product packets.
        const QByteArray stream = QByteArray("noise") + a(1) + b(1) + a(2) + b(2) + a(3)
            + PacketStream::packet(QStringLiteral("FILLFILE.TXT"), "fill", 1);
        // Fed in 333-byte slices, so packets are split across feed calls.
        for (qsizetype at = 0; at < stream.size(); at += 333)
            receiver.feed(stream.mid(at, 333));
        // FILLFILE.TXT is absent, so it counts as fill under the default settings. The list is
        // sorted by name, not by arrival.
        QCOMPARE(ingestEntries(), (QStringList{NameB, NameA}));
        QCOMPARE(readIngest(NameA), ProductA);
        QCOMPARE(readIngest(NameB), ProductB);
        // Six packets in the stream, the fill packet among them, give six signals.
        QCOMPARE(packets.size(), 6);
        QCOMPARE(packets.at(1).at(0).value<ReceivedPacket>().packet, b(1));
        QCOMPARE(receiver.counts().productsWritten, 2);
        // bytesReceived counts every byte fed, the noise included.
        QCOMPARE(receiver.counts().bytesReceived, stream.size());
        QCOMPARE(receiver.lossPercent(), 0);
    }

    // A damaged block is logged once and never used; the product arrives whole when sent again.
    void damagedBlock_isLoggedAndNeverWritten()
    {
        Receiver receiver(settings, recorder());
        QSignalSpy packets(&receiver, &Receiver::packetReceived);
        // The damaged middle block leaves the product incomplete, so nothing is written yet.
        receiver.feed(a(1) + PacketStream::damaged(a(2)) + a(3));
        QCOMPARE(ingestEntries(), QStringList{});
        QCOMPARE(log, QStringList{QStringLiteral("Receive: Damaged packet ZFPOAXNE.TXT 2/3 checksum")});
        // Only the two good packets are signalled.
        QCOMPARE(packets.size(), 2);
        QCOMPARE(receiver.counts().damagedPackets, 1);
        receiver.feed(a(1) + a(2) + a(3));
        QCOMPARE(ingestEntries(), QStringList{NameA});
        QCOMPARE(readIngest(NameA), ProductA);
    }

    // The same product sent again within the hour is counted, not written; a changed one is.
    void duplicate_isCountedNotWritten()
    {
        Receiver receiver(settings, recorder());
        const QByteArray whole = a(1) + a(2) + a(3);
        receiver.feed(whole);
        // 59 minutes later the resend is still within the default hour.
        env->clock.advance(59 * 60 * 1000);
        receiver.feed(whole);
        QCOMPARE(ingestEntries(), QStringList{NameA});
        QCOMPARE(receiver.counts().duplicates, 1);

        const QByteArray changed = PacketStream::text(2500, 'C');
        QByteArray again;
        for (const QByteArray &packet : PacketStream::packets(NameA, changed))
            again += packet;
        receiver.feed(again);
        // Changed bytes under the same name are written, with a copy number because the first file
        // still waits.
        QCOMPARE(ingestEntries(), (QStringList{NameA, NameA + QStringLiteral(".1")}));
        QCOMPARE(readIngest(NameA + QStringLiteral(".1")), changed);

        // After another hour the same bytes are written again, as the .2 copy.
        env->clock.advance(60 * 60 * 1000);
        receiver.feed(whole);
        QCOMPARE(ingestEntries(), (QStringList{NameA, NameA + QStringLiteral(".1"), NameA + QStringLiteral(".2")}));
        QCOMPARE(receiver.counts().duplicates, 1);
        QCOMPARE(receiver.counts().productsWritten, 3);
    }

    void duplicateWindow_isTheValueGiven()
    {
        // With a one-minute window, a resend exactly one minute later is no longer a duplicate.
        settings.duplicateWindowMs = 60 * 1000;
        Receiver receiver(settings, recorder());
        receiver.feed(a(1) + a(2) + a(3));
        env->clock.advance(60 * 1000);
        receiver.feed(a(1) + a(2) + a(3));
        QCOMPARE(receiver.counts().productsWritten, 2);
    }

    void fillNames_areTheValueGiven()
    {
        // Overriding the fill names makes NameB the fill and FILLFILE.TXT an ordinary product.
        settings.assembly.fillNames = QStringList{NameB};
        Receiver receiver(settings, recorder());
        receiver.feed(b(1) + b(2) + PacketStream::packet(QStringLiteral("FILLFILE.TXT"), "fill", 1));
        QCOMPARE(ingestEntries(), QStringList{QStringLiteral("FILLFILE.TXT")});
    }

    // Damaged frames among the last 100 seen.
    void lossFigure_data()
    {
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("goodAfter");
        QTest::addColumn<int>("percent");
        QTest::newRow("none damaged") << 10 << 0 << 0 << 0;
        QTest::newRow("3 of 10") << 7 << 3 << 0 << 30;
        QTest::newRow("4 of the last 100") << 96 << 4 << 0 << 4;
        // Even with every frame damaged, the figure is 99, never 100.
        QTest::newRow("all damaged") << 0 << 150 << 0 << 99;
        // The 100 good frames after the damage push all of it out of the window.
        QTest::newRow("damage older than 100 frames") << 0 << 50 << 100 << 0;
        // 60 damaged then 50 good: the last 100 hold 50 damaged, so 50 percent.
        QTest::newRow("half of the window") << 0 << 60 << 50 << 50;
    }
    void lossFigure()
    {
        QFETCH(int, good);
        QFETCH(int, bad);
        QFETCH(int, goodAfter);
        QFETCH(int, percent);
        Receiver receiver(settings, recorder());
        QByteArray stream;
        for (int i = 0; i < good; ++i)
            stream += b(1);
        for (int i = 0; i < bad; ++i)
            stream += PacketStream::damaged(b(1));
        for (int i = 0; i < goodAfter; ++i)
            stream += b(1);
        receiver.feed(stream);
        QCOMPARE(receiver.lossPercent(), percent);
        // damagedPackets counts every damaged frame, not only those still in the window.
        QCOMPARE(receiver.counts().damagedPackets, bad);
    }

private:
    ReceiveLog recorder()
    {
        return [this](const QString &source, const QString &message) { log << source + QStringLiteral(": ") + message; };
    }
    QStringList ingestEntries() const
    {
        // Hidden entries are included and the list is sorted by name, so comparisons catch stray
        // staging files.
        return QDir(settings.ingestPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray readIngest(const QString &name) const
    {
        QFile file(QDir(settings.ingestPath).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TestEnvironment> env;
    ReceiveSettings settings;
    QStringList log;
};

QTEST_GUILESS_MAIN(ReceiverTest)
#include "tst_receiver.moc"
