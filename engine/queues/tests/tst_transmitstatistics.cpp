/*
 * Tests TransmitStatistics: the daily counts of files, fills and bytes sent, the running
 * compression totals and the ratio label, and the rollover that starts the counts again on a new
 * calendar day. Each test builds a Statistics fixture, feeds counts through fileStarted,
 * fillInserted, packetSent and countCompression, then checks today(), the byte totals and the
 * label text.
 */
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/TransmitStatistics.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class TransmitStatisticsTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so f and its settings exist before statistics reads
    // them.
    struct Statistics
    {
        // Each test starts after the start-up display, as the program shows it.
        Statistics() { statistics.showStartUp(); }

        QueueFixture f;
        LabelBoard labels;
        TransmitStatistics statistics{f.settings.config(), labels};
    };

private slots:
    // Each archive as its uncompressed and compressed sizes, one after the other.
    void compression_data()
    {
        QTest::addColumn<QList<qint64>>("archives");
        QTest::addColumn<qint64>("uncompressed");
        QTest::addColumn<qint64>("compressed");
        QTest::addColumn<QString>("shown");
        // (50000, 12000) and (10000, 10000) sum to 60000 and 22000. 60000 / 22000 = 2.72727…,
        // shown to four decimals as 2.7273. A file sent plain counts the same size on both sides.
        QTest::newRow("an archive and a file sent plain") << QList<qint64>{50000, 12000, 10000, 10000} << qint64(60000)
                                                           << qint64(22000) << "Compression Ratio = 2.7273:1";
        // The compressed total stays 0, so the label falls back to 1:1 instead of dividing.
        QTest::newRow("no compressed byte yet: no division by zero") << QList<qint64>{0, 0, 5000, 0} << qint64(5000)
                                                                      << qint64(0) << "Compression Ratio = 1:1";
    }
    void compression()
    {
        QFETCH(QList<qint64>, archives);
        QFETCH(qint64, uncompressed);
        QFETCH(qint64, compressed);
        QFETCH(QString, shown);
        Statistics s;
        // Reads the list in pairs; an odd last value would be skipped.
        for (qsizetype i = 0; i + 1 < archives.size(); i += 2)
            s.statistics.countCompression(archives[i], archives[i + 1]);
        s.statistics.show();
        QCOMPARE(s.statistics.uncompressedBytes(), uncompressed);
        QCOMPARE(s.statistics.compressedBytes(), compressed);
        QCOMPARE(s.labels.text(MainLabels::CompressionRatio), shown);
    }

    void newDay_totalsStartAgainAndTheRatioStaysUntilTheNextArchive()
    {
        Statistics s;
        s.statistics.countCompression(40000, 10000);
        // The rollover zeroes both byte totals, but the ratio last computed, 40000 / 10000 = 4,
        // stays.
        s.statistics.rollOverIfNewDay(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0)));
        QCOMPARE(s.statistics.uncompressedBytes(), 0);
        QCOMPARE(s.statistics.compressedBytes(), 0);
        QCOMPARE(s.statistics.compressionRatio(), 4.0f);
        // The new ratio is 3000 / 1000 = 3 from the new day's totals alone. Carrying the old
        // totals would give 43000 / 11000 ≈ 3.909.
        s.statistics.countCompression(3000, 1000);
        QCOMPARE(s.statistics.compressionRatio(), 3.0f);
    }

    // The manual clock starts the count on 2 March 2026 at 10:00.
    void rollOver_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("reset");
        // Only the calendar date decides: any time on the start day keeps the counts, even one
        // before the start time.
        QTest::newRow("same day, just before midnight") << QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 999)) << false;
        QTest::newRow("same day, earlier than the start") << QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0)) << false;
        // Any time on the following day resets, whether it is first seen at midnight or hours
        // later.
        QTest::newRow("new day at midnight") << QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0)) << true;
        QTest::newRow("new day first seen at six") << QDateTime(QDate(2026, 3, 3), QTime(6, 0, 0)) << true;
    }
    void rollOver()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, reset);
        Statistics s;
        // Priority 2 gets one file sent, with 4 recorded as its maxCount.
        s.statistics.fileStarted(2, 4);
        s.statistics.fillInserted();
        s.statistics.packetSent(1116);
        s.statistics.countCompression(40000, 10000);
        s.statistics.rollOverIfNewDay(now);
        QCOMPARE(s.statistics.today().filesSent[2], reset ? 0 : 1);
        QCOMPARE(s.statistics.today().maxCount[2], reset ? 0 : 4);
        QCOMPARE(s.statistics.today().fillsSent, reset ? 0 : 1);
        QCOMPARE(s.statistics.today().bytesSent, reset ? 0 : 1116);
        QCOMPARE(s.statistics.uncompressedBytes(), reset ? 0 : 40000);
    }

    // Counts taken after the rollover belong to the new day: a later check the same day
    // leaves them.
    void rollOver_countsTheNewDayOnce()
    {
        Statistics s;
        s.statistics.fillInserted();
        s.statistics.rollOverIfNewDay(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0)));
        s.statistics.fillInserted();
        s.statistics.fillInserted();
        // The rollover has already happened for this day, so the check keeps the two fills counted
        // since.
        s.statistics.rollOverIfNewDay(QDateTime(QDate(2026, 3, 3), QTime(6, 0, 0)));
        QCOMPARE(s.statistics.today().fillsSent, 2);
        // The day after resets again.
        s.statistics.rollOverIfNewDay(QDateTime(QDate(2026, 3, 4), QTime(0, 0, 0)));
        QCOMPARE(s.statistics.today().fillsSent, 0);
    }
};

QTEST_GUILESS_MAIN(TransmitStatisticsTest)
#include "tst_transmitstatistics.moc"
