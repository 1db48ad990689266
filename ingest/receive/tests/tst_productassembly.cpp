/*
 * Tests product assembly from real packet bytes: PacketStream builds the packets, the decoder
 * splits them, and the harness records completed products and log lines. Each test gets a fresh
 * TestEnvironment whose clock it advances by hand, which is how timeouts are reached without
 * waiting.
 */
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/receive/ProductAssembly.h"
#include "ingest/receive/StreamDecoder.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;
using PacketStream::a;
using PacketStream::b;
using PacketStream::NameA;
using PacketStream::NameB;
using PacketStream::ProductA;
using PacketStream::ProductB;

namespace {

// Assembly fed from real packet bytes, recording what it completes and logs.
struct Harness
{
    // The assembly is declared last, so log and completed already exist whenever its callbacks
    // run; a log line is recorded as "source: message".
    explicit Harness(AssemblyLimits limits = {})
        : assembly(
              limits, [this](const QString &source, const QString &message) { log << source + QStringLiteral(": ") + message; },
              [this](const AssembledProduct &product) { completed << product; })
    {
    }

    void feed(const QByteArray &stream)
    {
        for (const DecodedFrame &frame : decoder.feed(stream)) {
            // Every frame in these tests must decode; a failed QVERIFY returns from feed and marks
            // the test failed.
            QVERIFY(frame.packet);
            assembly.add(*frame.packet);
        }
    }

    QStringList completedNames() const
    {
        QStringList names;
        for (const AssembledProduct &product : completed)
            names << product.name;
        return names;
    }

    // Returns the first completed product of that name, or empty bytes when there is none.
    QByteArray bytesOf(const QString &name) const
    {
        for (const AssembledProduct &product : completed) {
            if (product.name == name)
                return product.bytes;
        }
        return {};
    }

    StreamDecoder decoder;
    QStringList log;
    QList<AssembledProduct> completed;
    ProductAssembly assembly;
};

} // namespace

class ProductAssemblyTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void products_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in order") << a(1) + a(2) + a(3) << QStringList{NameA};
        // B completes first because its last block, b(2), arrives before a(3).
        QTest::newRow("interleaved") << a(1) + b(1) + a(2) + b(2) + a(3) << QStringList{NameB, NameA};
        QTest::newRow("out of order") << a(3) + a(1) + a(2) << QStringList{NameA};
        QTest::newRow("repeats") << a(1) + a(1) + a(2) + a(1) + a(3) + a(3) << QStringList{NameA};
        // Block 2 of A never comes, so only B completes and A stays in assembly.
        QTest::newRow("missing block") << a(1) + a(3) + b(1) + b(2) << QStringList{NameB};
        QTest::newRow("block total changes between blocks") << a(1) + a(2, PacketStream::sentAt(), 4) + a(3)
                                                            << QStringList{};
        QTest::newRow("another date is another product")
            << a(1) + a(2, PacketStream::sentAt().addSecs(-60)) + a(3) << QStringList{};
        QTest::newRow("fill product") << PacketStream::packet(QStringLiteral("FILLFILE.TXT"), "fill", 1)
                                      << QStringList{};
        // The assembly itself does not suppress a product sent again; both copies complete.
        QTest::newRow("sent twice") << a(1) + a(2) + a(3) + a(1) + a(2) + a(3) << QStringList{NameA, NameA};
    }
    void products()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        Harness harness;
        harness.feed(stream);
        QCOMPARE(harness.completedNames(), expected);
        // ProductA is 2500 bytes over three 1024-byte blocks, so the last block's NUL padding must
        // not show up in the product; text() ends without NUL bytes for that reason.
        for (const AssembledProduct &product : std::as_const(harness.completed)) {
            QCOMPARE(product.bytes, product.name == NameA ? ProductA : ProductB);
            QCOMPARE(product.fileDate, PacketStream::sentAt());
        }
    }

    void incompleteProduct_isDroppedAfterTimeoutWithoutNewBlock()
    {
        Harness harness;
        harness.feed(a(1));
        // The timeout runs from the latest new block at 10 minutes, not from the first: nothing at
        // 25 minutes less 1 ms, the drop at 25 minutes with 2 of 3 blocks in.
        env->clock.advance(10 * 60 * 1000);
        harness.feed(a(2) + a(1));
        env->clock.advance(15 * 60 * 1000 - 1);
        QCOMPARE(harness.log, QStringList{});
        QCOMPARE(harness.assembly.inAssembly().size(), 1);
        env->clock.advance(1);
        QCOMPARE(harness.log, QStringList{QStringLiteral("Assembly: Incomplete ZFPOAXNE.TXT 2/3 blocks")});
        // Blocks 1 and 2 were discarded, so block 3 alone completes nothing.
        harness.feed(a(3));
        QCOMPARE(harness.completedNames(), QStringList{});
    }

    void timeout_isTheValueGiven()
    {
        AssemblyLimits limits;
        limits.incompleteTimeoutMs = 60 * 1000;
        Harness harness(limits);
        harness.feed(a(1));
        // Exactly 60000 ms after the only block is enough for the drop.
        env->clock.advance(60 * 1000);
        QCOMPARE(harness.log, QStringList{QStringLiteral("Assembly: Incomplete ZFPOAXNE.TXT 1/3 blocks")});
    }

    void newerDate_dropsTheOlderProduct()
    {
        Harness harness;
        const QDateTime newer = PacketStream::sentAt().addSecs(3600);
        // Block 1 of a newer date drops the older A with its 2 blocks; b(1) is left alone.
        harness.feed(a(1) + a(2) + b(1) + a(1, newer));
        QCOMPARE(harness.log,
                 QStringList{QStringLiteral("Assembly: Incomplete ZFPOAXNE.TXT 2/3 blocks, a newer one started")});
        // Only the newer A completes; the old date's block 3 does not bring the dropped product
        // back.
        harness.feed(a(3) + a(2, newer) + a(3, newer));
        QCOMPARE(harness.completedNames(), QStringList{NameA});
        QCOMPARE(harness.completed.first().fileDate, newer);
    }

    void tooManyProducts_dropsTheOneWaitingLongest()
    {
        AssemblyLimits limits;
        limits.maxProducts = 2;
        Harness harness(limits);
        // A arrives at 0, B at 1 s and a three-block THIRD at 2 s; with room for two, A has waited
        // longest and goes.
        harness.feed(a(1));
        env->clock.advance(1000);
        harness.feed(b(1));
        env->clock.advance(1000);
        harness.feed(PacketStream::packet(QStringLiteral("THIRD.TXT"), PacketStream::text(3000), 1));
        QCOMPARE(harness.log, QStringList{QStringLiteral(
                                  "Assembly: Incomplete ZFPOAXNE.TXT 1/3 blocks, too many products in assembly")});
        QCOMPARE(harness.assembly.inAssembly().size(), 2);
        harness.feed(b(2));
        QCOMPARE(harness.completedNames(), QStringList{NameB});
    }

    void productOverSizeLimit_isRefusedOnce()
    {
        AssemblyLimits limits;
        limits.maxProductSize = 2048;
        Harness harness(limits);
        // A needs 3 × 1024 = 3072 bytes and is refused, logged once although three blocks come; B
        // needs 2 × 1024 = 2048, equal to the limit, and completes.
        harness.feed(a(1) + a(2) + a(3) + b(1) + b(2));
        QCOMPARE(harness.log, QStringList{QStringLiteral("Assembly: Refused ZFPOAXNE.TXT: 3 blocks, larger than 2048 bytes")});
        QCOMPARE(harness.completedNames(), QStringList{NameB});
    }

    // The largest block total takes the room of its blocks only, as they come.
    void largestBlockTotal_isGatheredBlockByBlock()
    {
        AssemblyLimits limits;
        // The limit equals the full room of the largest total, so the product is not refused.
        limits.maxProductSize = qint64(EmwinPacket::MaxBlockTotal) * EmwinPacket::BlockSize;
        Harness harness(limits);
        harness.feed(a(7, PacketStream::sentAt(), EmwinPacket::MaxBlockTotal));
        const QList<ProductAssembly::Progress> progress = harness.assembly.inAssembly();
        QCOMPARE(progress.size(), 1);
        // Block 7 alone is counted as one block in, whatever the total.
        QCOMPARE(progress.first().blocksIn, 1);
        QCOMPARE(progress.first().blockTotal, EmwinPacket::MaxBlockTotal);
    }

private:
    std::unique_ptr<TestEnvironment> env;
};

// The tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(ProductAssemblyTest)
#include "tst_productassembly.moc"
