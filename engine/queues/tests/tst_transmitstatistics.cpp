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
    struct Statistics
    {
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
        QTest::newRow("an archive and a file sent plain") << QList<qint64>{50000, 12000, 10000, 10000} << qint64(60000)
                                                           << qint64(22000) << "Compression Ratio = 2.7273:1";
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
        for (qsizetype i = 0; i + 1 < archives.size(); i += 2)
            s.statistics.countCompression(archives[i], archives[i + 1]);
        s.statistics.show();
        QCOMPARE(s.statistics.uncompressedBytes(), uncompressed);
        QCOMPARE(s.statistics.compressedBytes(), compressed);
        QCOMPARE(s.labels.text(MainLabels::CompressionRatio), shown);
    }

    void midnight_totalsStartAgainAndTheRatioStaysUntilTheNextArchive()
    {
        Statistics s;
        s.statistics.countCompression(40000, 10000);
        s.statistics.logDaily(true);
        QCOMPARE(s.statistics.uncompressedBytes(), 0);
        QCOMPARE(s.statistics.compressedBytes(), 0);
        QCOMPARE(s.statistics.compressionRatio(), 4.0f);
        s.statistics.countCompression(3000, 1000);
        QCOMPARE(s.statistics.compressionRatio(), 3.0f);
    }
};

QTEST_GUILESS_MAIN(TransmitStatisticsTest)
#include "tst_transmitstatistics.moc"
