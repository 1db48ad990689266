/*
 * Checks the caption-stepping helpers of PortCaptions with data-driven Qt Test cases. Port
 * captions cycle through 1 to 8 in both directions, and known data rates cycle while any other
 * rate is kept. Stop bits toggle between 1 and 2.
 */
#include "engine/config/PortCaptions.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class PortCaptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void nextPort_wrapsBothWays_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 left") << "1" << true << "2";
        QTest::newRow("8 left wraps") << "8" << true << "1";
        QTest::newRow("1 right wraps") << "1" << false << "8";
        // A caption outside 1 to 8, such as one typed into the stored settings, still steps left
        // to 1 rather than to 10.
        QTest::newRow("9 stored by hand, left") << "9" << true << "1";
    }
    void nextPort_wrapsBothWays()
    {
        QFETCH(QString, caption);
        QFETCH(bool, left);
        QFETCH(QString, expected);
        QCOMPARE(PortCaptions::nextPort(caption, left), expected);
    }

    void nextPort_eightLeftClicksReturnToStart()
    {
        QString caption = "1";
        // Each left step adds one and 8 wraps to 1, so eight steps from 1 must arrive back at 1.
        for (int i = 0; i < 8; ++i)
            caption = PortCaptions::nextPort(caption, true);
        QCOMPARE(caption, "1");
    }

    void nextBaud_cyclesKnownRatesKeepsOthers_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1200") << "1200" << "2400";
        QTest::newRow("2400") << "2400" << "9600";
        QTest::newRow("115200 wraps") << "115200" << "1200";
        // 4800 is not among the cycled rates, so a rate set by hand comes back unchanged.
        QTest::newRow("4800 by hand stays") << "4800" << "4800";
    }
    void nextBaud_cyclesKnownRatesKeepsOthers()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        QCOMPARE(PortCaptions::nextBaud(caption), expected);
    }

    void nextStopBits_toggles()
    {
        QCOMPARE(PortCaptions::nextStopBits("1"), "2");
        QCOMPARE(PortCaptions::nextStopBits("2"), "1");
        // Any caption other than "2" steps to "1", including text that is not a number.
        QCOMPARE(PortCaptions::nextStopBits("x"), "1");
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PortCaptionsTest)
#include "tst_portcaptions.moc"
