/*
 * Exercises BlockCompression against a fixture directory tree: products written into KvPri11 are
 * packed into one zip in KvXmit, either by checkBlock or by refreshCompressList followed by
 * CompressBlock. The zip is then appended to a QueueState queue while TransmitStatistics records
 * the packed and zipped byte counts. Each test builds a fresh Block, whose clock is fixed so the
 * zip's name is predictable, and fills KvPri11 with putProducts. It then reads back the queues,
 * directories, statistics, log lines and shown errors. The cases cover the file-count threshold,
 * the target queue, files appearing or vanishing between list and block, name reuse, and write or
 * delete failures.
 */
#include "engine/queues/BlockCompression.h"
#include "engine/queues/tests/DeletionBlocker.h"
#include "common/LabelBoard.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/TransmitStatistics.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class BlockCompressionTest : public QObject
{
    Q_OBJECT

private:
    // Bundles a fixture with the objects BlockCompression needs, all sharing one LabelBoard and
    // one settings source, so each instance is an independent engine state.
    struct Block
    {
        Block()
            : queues(labels)
            , statistics(f.settings.config(), labels)
            , block(f.settings.config(), queues, statistics)
        {
            // The zip name follows the clock's hour and minute, so this fixed moment makes the
            // first block Comp0930.ZIP; log lines are stamped with it too.
            f.env.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15)));
        }

        // count text products of about 5 kB in KvPri11, from PROD<first>.TXT on; their
        // names and contents.
        QMap<QByteArray, QByteArray> putProducts(int count, int first = 0)
        {
            QMap<QByteArray, QByteArray> products;
            for (int i = first; i < first + count; ++i) {
                // Zero-pads the index to three digits, so i = 4 gives PROD004.TXT and i = 40 gives
                // PROD040.TXT; the returned map is ordered by name.
                const QByteArray name = "PROD" + QByteArray::number(i).rightJustified(3, '0') + ".TXT";
                QByteArray text;
                // Whole lines are appended until 5000 bytes are reached, so each text ends a
                // little past 5000 bytes rather than exactly on it.
                while (text.size() < 5000)
                    text += "ZONE " + QByteArray::number(i) + " WINDS NORTHWEST 10 TO 15 MPH. SEAS 2 TO 4 FEET.\r\n";
                f.put("KvPri11/" + QString::fromLatin1(name), text);
                products.insert(name, text);
            }
            return products;
        }

        // Size in bytes of a file under the fixture's data root; QFileInfo reports 0 for a missing
        // file.
        qint64 sizeOf(const QString &relative) const { return QFileInfo(f.data(relative)).size(); }

        // Members are initialised in declaration order, so f and labels exist before queues,
        // statistics and block are built from them, whatever order the constructor's list is
        // written in.
        QueueFixture f;
        LabelBoard labels;
        QueueState queues;
        TransmitStatistics statistics;
        BlockCompression block;
    };

private slots:
    void check_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("compFiles");
        QTest::addColumn<QString>("blockPriority");
        QTest::addColumn<int>("queueIndex"); // -1: no block
        // With a count of 20, one file short leaves everything in place, while reaching or passing
        // the count packs every waiting file.
        QTest::newRow("19 waiting of 20") << 19 << "20" << "10" << -1;
        QTest::newRow("20 waiting of 20") << 20 << "20" << "10" << 9;
        QTest::newRow("25 waiting of 20") << 25 << "20" << "10" << 9;
        // The stored block priority selects the queue one below it, so 3 lands in queue 2 and 10
        // in queue 9; a stored value outside 1 to 10 falls back to queue 9.
        QTest::newRow("block priority 3") << 20 << "20" << "3" << 2;
        QTest::newRow("stored block priority outside 1 to 10") << 20 << "20" << "12" << 9;
        // A count of 0 with nothing waiting must not produce an empty block.
        QTest::newRow("nothing waiting with a count of 0") << 0 << "0" << "10" << -1;
    }
    void check()
    {
        QFETCH(int, waiting);
        QFETCH(QString, compFiles);
        QFETCH(QString, blockPriority);
        QFETCH(int, queueIndex);
        Block b;
        b.f.settings.setText(Setting::CompressNbrFiles, compFiles);
        b.f.settings.setText(Setting::CompressBlockPri, blockPriority);
        // Seeding queues 2 and 9 shows that the block is appended after what already waits and
        // that the queue not chosen is left as it was.
        b.queues.append(2, "EARLIER.TXT");
        b.queues.append(9, "EARLIER.TXT");
        const QMap<QByteArray, QByteArray> products = b.putProducts(waiting);

        b.block.checkBlock();

        // No block: the list, the product directory and both queues stay as they were and nothing
        // is counted as compressed.
        if (queueIndex < 0) {
            QCOMPARE(b.block.CompressList().size(), waiting);
            QCOMPARE(b.f.filesIn("KvPri11").size(), waiting);
            QCOMPARE(b.f.filesIn("KvXmit"), QStringList());
            QCOMPARE(b.queues.entries(2), QStringList{"EARLIER.TXT"});
            QCOMPARE(b.queues.entries(9), QStringList{"EARLIER.TXT"});
            QCOMPARE(b.statistics.compressedBytes(), 0);
            return;
        }
        QCOMPARE(b.queues.entries(queueIndex), (QStringList{"EARLIER.TXT", "Comp0930.ZIP"}));
        // Whichever of queues 2 and 9 was not the target must still hold only its seeded entry.
        QCOMPARE(b.queues.entries(queueIndex == 9 ? 2 : 9), QStringList{"EARLIER.TXT"});
        QCOMPARE(b.f.filesIn("KvXmit"), QStringList{"Comp0930.ZIP"});
        QCOMPARE(zipMembers(b.f.data("KvXmit/Comp0930.ZIP")), products);
        QCOMPARE(b.f.filesIn("KvPri11"), QStringList());
        QCOMPARE(b.block.CompressList(), QStringList());
        // The uncompressed count must equal the summed product texts, twenty of just over 5000
        // bytes in the base case, while the compressed count must equal the zip's size on disk.
        qint64 packedBytes = 0;
        for (const QByteArray &text : products)
            packedBytes += text.size();
        QCOMPARE(b.statistics.uncompressedBytes(), packedBytes);
        QCOMPARE(b.statistics.compressedBytes(), b.sizeOf("KvXmit/Comp0930.ZIP"));
        QCOMPARE(b.f.logLines(), QStringList());
    }

    void fileArrivingAfterTheRefresh_neitherPackedNorDeleted()
    {
        Block b;
        const QMap<QByteArray, QByteArray> products = b.putProducts(20);
        // The list is taken here, before LATE.TXT exists, so CompressBlock works from the twenty
        // listed names only.
        b.block.refreshCompressList();
        b.f.put("KvPri11/LATE.TXT", "arrived after the list was taken");

        b.block.CompressBlock();

        QCOMPARE(zipMembers(b.f.data("KvXmit/Comp0930.ZIP")), products);
        // The late file is neither packed nor deleted, and the list read after the block names
        // only it.
        QCOMPARE(b.f.filesIn("KvPri11"), QStringList{"LATE.TXT"});
        QCOMPARE(b.block.CompressList(), QStringList{"LATE.TXT"});
    }

    void compressListModel_showsTheListAsOfTheLastRefresh()
    {
        Block b;
        b.putProducts(2);
        // The model is fetched before any refresh, so it starts empty although two products are
        // already on disk.
        QAbstractItemModel &model = b.block.compressListModel();
        QCOMPARE(model.rowCount(), 0);

        b.block.refreshCompressList();
        b.f.put("KvPri11/LATE.TXT", "arrived after the list was taken");

        // LATE.TXT, written after the refresh, does not appear: the model reflects the last
        // refresh, not the directory.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), "PROD000.TXT");
        QCOMPARE(model.index(1, 0).data().toString(), "PROD001.TXT");
    }

    void listedFileGoneBeforeTheBlock_theOthersArePacked()
    {
        Block b;
        QMap<QByteArray, QByteArray> products = b.putProducts(20);
        b.block.refreshCompressList();
        // A listed file vanishes between refresh and block; the block must skip it, pack the other
        // nineteen and still queue the zip in queue 9.
        QFile::remove(b.f.data("KvPri11/PROD004.TXT"));
        products.remove("PROD004.TXT");

        b.block.CompressBlock();

        QCOMPARE(zipMembers(b.f.data("KvXmit/Comp0930.ZIP")), products);
        QCOMPARE(b.f.filesIn("KvPri11"), QStringList());
        QCOMPARE(b.queues.entries(9), QStringList{"Comp0930.ZIP"});
    }

    // Receivers keep files by the name in the packet header, which carries no copy number:
    // the second block of a minute goes on air under the next minute's name, whether the
    // first still waits, is being sent or has gone.
    void twoBlocksInOneMinute_data()
    {
        QTest::addColumn<QString>("firstState");
        QTest::newRow("first still in the transmit directory") << "queued";
        QTest::newRow("first being sent from the sent directory") << "being sent";
        QTest::newRow("first sent and gone from the queue") << "sent";
    }
    void twoBlocksInOneMinute()
    {
        QFETCH(QString, firstState);
        Block b;
        const QMap<QByteArray, QByteArray> first = b.putProducts(20);
        b.block.checkBlock();
        // Moving the first zip to KvSent stands for a block being sent; in the sent case its queue
        // entry is dropped as well.
        if (firstState != "queued")
            QVERIFY(QFile::rename(b.f.data("KvXmit/Comp0930.ZIP"), b.f.data("KvSent/Comp0930.ZIP")));
        if (firstState == "sent")
            b.queues.removeHead(9);
        const QMap<QByteArray, QByteArray> second = b.putProducts(20, 20);
        // Still the same minute as the first block, which holds Comp0930.ZIP, so in every state
        // the second must become Comp0931.ZIP.
        b.f.env.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 30)));

        b.block.checkBlock();

        const QStringList both{"Comp0930.ZIP", "Comp0931.ZIP"};
        // In the sent case only the second zip is left in queue 9, hence the tail of the list.
        QCOMPARE(b.queues.entries(9), firstState == "sent" ? both.mid(1) : both);
        QCOMPARE(zipMembers(b.f.data(firstState == "queued" ? "KvXmit/Comp0930.ZIP" : "KvSent/Comp0930.ZIP")), first);
        QCOMPARE(zipMembers(b.f.data("KvXmit/Comp0931.ZIP")), second);

        // A block in the next minute, whose own name is now taken, takes the one after.
        b.putProducts(20, 40);
        b.f.env.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 31, 0)));
        b.block.checkBlock();
        QCOMPARE(b.queues.entries(9).last(), "Comp0932.ZIP");
    }

    // A block made after a restart knows no earlier block, but the sent directory does: a
    // name sent within the hour is not used again; one sent the day before is.
    void blockAfterARestart_nameSentWithinTheHourNotUsedAgain_data()
    {
        QTest::addColumn<QDateTime>("sentAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sent a quarter minute before") << QDateTime(QDate(2026, 3, 2), QTime(9, 30, 1)) << "Comp0931.ZIP";
        QTest::newRow("sent the day before") << QDateTime(QDate(2026, 3, 1), QTime(9, 30, 1)) << "Comp0930.ZIP";
    }
    void blockAfterARestart_nameSentWithinTheHourNotUsedAgain()
    {
        QFETCH(QDateTime, sentAt);
        QFETCH(QString, expected);
        Block b;
        // Only KvSent knows the earlier zip: this Block has queued nothing, like an engine just
        // started.
        b.f.put("KvSent/Comp0930.ZIP", "an earlier block");
        QFile sent(b.f.data("KvSent/Comp0930.ZIP"));
        // The file must be open for its modification time to be set; that time stands for when the
        // earlier block was sent.
        QVERIFY(sent.open(QIODevice::ReadWrite));
        QVERIFY(sent.setFileTime(sentAt, QFileDevice::FileModificationTime));
        b.putProducts(20);

        b.block.checkBlock();

        QCOMPARE(b.queues.entries(9), QStringList{expected});
    }

    void transmitDirectoryUnwritable_filesWaitForTheNextCheck()
    {
        Block b;
        const QMap<QByteArray, QByteArray> products = b.putProducts(20);
        // The blocked transmit directory makes the zip impossible to create; the blocker is
        // released before the checks so the retry below can succeed.
        DeletionBlocker blocker(b.f.data("KvXmit"));
        if (!blocker.blocked())
            QSKIP("this file system cannot keep files from being written");

        b.block.checkBlock();
        blocker.release();

        // A failed zip leaves all twenty products in place, queues nothing, counts nothing and
        // logs a single CompressBlock Create Zip Error line.
        QCOMPARE(b.f.filesIn("KvPri11").size(), 20);
        QCOMPARE(b.f.filesIn("KvXmit"), QStringList());
        QCOMPARE(b.queues.entries(9), QStringList());
        QCOMPARE(b.statistics.uncompressedBytes(), 0);
        QCOMPARE(b.f.logLines().size(), 1);
        QVERIFY(b.f.logLines().constFirst().startsWith("03/02/26 09:30:15 CompressBlock Create Zip Error "));

        // The clock has not moved, so the retry uses Comp0930.ZIP again and packs the same twenty
        // products.
        b.block.checkBlock();
        QCOMPARE(b.queues.entries(9), QStringList{"Comp0930.ZIP"});
        QCOMPARE(zipMembers(b.f.data("KvXmit/Comp0930.ZIP")), products);
        QCOMPARE(b.f.filesIn("KvPri11"), QStringList());
    }

    void packedFileThatCannotBeDeleted_isReportedAndTheOthersGo()
    {
        Block b;
        b.putProducts(20);
        // Here packed products cannot be deleted; the zip is still queued, and the twenty errors
        // shown match the twenty products, the first naming CompressBlock.
        DeletionBlocker blocker(b.f.data("KvPri11"));
        if (!blocker.blocked())
            QSKIP("this file system cannot keep files from being deleted");

        b.block.checkBlock();
        blocker.release();

        QCOMPARE(b.queues.entries(9), QStringList{"Comp0930.ZIP"});
        QCOMPARE(b.f.env.errors.shown.size(), 20);
        QVERIFY(b.f.env.errors.shown[0].contains("CompressBlock"));
    }
};

// Runs the test class without creating a GUI application; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(BlockCompressionTest)
#include "tst_blockcompression.moc"
