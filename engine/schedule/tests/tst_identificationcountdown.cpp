/*
 * Tests IdentificationCountdown against edited settings. Each data row sets the CWIDTime interval,
 * calls minutePassed() a given number of times and checks the minutes text, the minutes left and
 * whether an identification is due. Other tests check that an edit of the interval restarts the
 * count at once with one changed signal. A last test checks how an identification time is stored
 * and shown.
 */
#include "engine/config/tests/EditedSettings.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class IdentificationCountdownTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // env must come first among the members because settings is built from its program
        // directory. The countdown is built from the settings and follows later edits through
        // them.
        explicit Fixture(const QString &interval)
            : settings(env.programDir())
            , countdown(settings.engineSettings())
        {
            settings.setText(Setting::CWIDTime, interval);
        }

        TestEnvironment env;
        EditedSettings settings;
        IdentificationCountdown countdown;
    };

private slots:
    void countdown_showsTheIntervalThenEachMinuteWithItsSignBlank_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("due");
        // The rows fix the text: the interval as set, "10"; a blank in front of a counted value, "
        // 9" and " 0"; and a bare "0" once the count goes below zero or when there is no interval.
        // For example, 1.5 after two minutes is -0.5 and shows "0" with 0.0 left.
        QTest::newRow("restarted") << "10" << 0 << "10" << 10.0 << false;
        QTest::newRow("one minute on") << "10" << 1 << " 9" << 9.0 << false;
        QTest::newRow("run out") << "2" << 2 << " 0" << 0.0 << true;
        QTest::newRow("past zero stays zero") << "2" << 3 << "0" << 0.0 << true;
        QTest::newRow("a fraction runs out below zero") << "1.5" << 2 << "0" << 0.0 << true;
        // A zero interval, like one that is not a number, counts down to nothing and is never due.
        QTest::newRow("no interval is never due") << "0" << 1 << "0" << 0.0 << false;
        QTest::newRow("a non-numeric interval counts as none") << "soon" << 0 << "0" << 0.0 << false;
    }
    void countdown_showsTheIntervalThenEachMinuteWithItsSignBlank()
    {
        QFETCH(QString, interval);
        QFETCH(int, minutes);
        QFETCH(QString, shown);
        QFETCH(double, left);
        QFETCH(bool, due);
        Fixture f(interval);
        for (int minute = 0; minute < minutes; ++minute)
            f.countdown.minutePassed();
        QCOMPARE(f.countdown.minutesText(), shown);
        QCOMPARE(f.countdown.minutesLeft(), left);
        QCOMPARE(f.countdown.isDue(), due);
    }

    void intervalEdit_restartsTheCountdownAtOnce()
    {
        Fixture f("10");
        // One minute passes first so the restart is visible: 9 left becomes 15.
        f.countdown.minutePassed();
        QSignalSpy changed(&f.countdown, &IdentificationCountdown::changed);
        f.settings.setText(Setting::CWIDTime, "15");
        QCOMPARE(f.countdown.minutesText(), "15");
        QCOMPARE(f.countdown.minutesLeft(), 15.0);
        QCOMPARE(changed.count(), 1);
    }

    void identification_isShownWithItsFileDate()
    {
        Fixture f("10");
        QCOMPARE(f.countdown.lastIdentificationText(), "");
        // A UTC time is shown as month/day/year on a 12-hour clock; before any identification the
        // text is empty.
        const QDateTime at(QDate(2026, 3, 2), QTime(22, 5, 0), Qt::UTC);
        f.countdown.identified(at);
        QCOMPARE(f.countdown.lastIdentification(), at);
        QCOMPARE(f.countdown.lastIdentificationText(), "3/2/2026 10:05:00 PM");
    }
};

QTEST_GUILESS_MAIN(IdentificationCountdownTest)
#include "tst_identificationcountdown.moc"
