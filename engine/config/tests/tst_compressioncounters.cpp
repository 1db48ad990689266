/*
 * Table tests for the two caption steppers in CompressionCounters, which take the current caption
 * text and return the next one. nextFileCount adds one for a left click and subtracts one
 * otherwise, holding at 100 and 0. nextBlockPriority adds one and wraps from 10 back to 1.
 */
#include "engine/config/CompressionCounters.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class CompressionCountersTest : public QObject
{
    Q_OBJECT

private slots:
    void nextFileCount_heldWithinZeroToHundred_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("expected");
        QTest::newRow("20 left") << "20" << true << "21";
        QTest::newRow("20 right") << "20" << false << "19";
        // At the ends the caption comes back unchanged: 100 with a left click, 0 with a right
        // click.
        QTest::newRow("100 left stays") << "100" << true << "100";
        QTest::newRow("0 right stays") << "0" << false << "0";
        QTest::newRow("99 left") << "99" << true << "100";
        QTest::newRow("1 right") << "1" << false << "0";
    }
    void nextFileCount_heldWithinZeroToHundred()
    {
        QFETCH(QString, caption);
        QFETCH(bool, left);
        QFETCH(QString, expected);
        QCOMPARE(CompressionCounters::nextFileCount(caption, left), expected);
    }

    void nextBlockPriority_cyclesOneToTen_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << "1" << "2";
        QTest::newRow("9") << "9" << "10";
        QTest::newRow("10 wraps") << "10" << "1";
        // Captions outside 1 to 10 are not clamped: 12 gives 13, -3 gives -2, and only the step
        // from 10 wraps.
        QTest::newRow("12 stored by hand grows") << "12" << "13";
        QTest::newRow("-3 stored by hand climbs") << "-3" << "-2";
        QTest::newRow("0 climbs into the cycle") << "0" << "1";
    }
    void nextBlockPriority_cyclesOneToTen()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        QCOMPARE(CompressionCounters::nextBlockPriority(caption), expected);
    }

    // From 10 the steps run 1, 2, … 9, 10, so ten clicks bring the caption back to its start.
    void nextBlockPriority_tenClicksReturnToStart()
    {
        QString caption = "10";
        for (int i = 0; i < 10; ++i)
            caption = CompressionCounters::nextBlockPriority(caption);
        QCOMPARE(caption, "10");
    }
};

QTEST_MAIN(CompressionCountersTest)
#include "tst_compressioncounters.moc"
