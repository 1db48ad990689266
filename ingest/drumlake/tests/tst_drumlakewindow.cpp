/*
 * Starts a DrumlakeProgram in a DrumlakeStation's program directory, opens the main window on it,
 * and checks the title and the minimised start from the launcher. It then checks the labels and
 * product list as packets arrive over the station's line and after the line stops. label() finds a
 * label by object name and returns a "no label" text when it is missing, so the comparison fails
 * with a readable value instead of a null pointer.
 */
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/tests/DrumlakeStation.h"
#include "ingest/drumlake/ui/frmMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace quellmark;
using namespace quellmark::drumlake;
using namespace quellmark::ingest;

namespace {

QString label(const frmMain &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
}

} // namespace

class DrumlakeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void window_isTitledForTheLauncher_andStartsMinimisedFromIt_data()
    {
        QTest::addColumn<bool>("fromLauncher");
        QTest::newRow("by hand") << false;
        QTest::newRow("QmStart") << true;
    }
    void window_isTitledForTheLauncher_andStartsMinimisedFromIt()
    {
        QFETCH(bool, fromLauncher);
        DrumlakeStation station;
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        frmMain window(program);
        window.showAtStart(fromLauncher);
        QCOMPARE(window.windowTitle(), "Drumlake");
        // Retried, since the window's state may only change after showAtStart returns and events
        // are processed.
        QTRY_COMPARE(window.isMinimized(), fromLauncher);
    }

    void window_showsTheLineTheProductComingInAndWhatWasWritten()
    {
        DrumlakeStation station;
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        frmMain window(program);
        window.showAtStart(false);
        QCOMPARE(label(window, "lblPort"), "Com Port # 2 (" + station.line.farEnd + ") at 1200 baud");
        QCOMPARE(label(window, "lblLine"), "Open");
        QCOMPARE(label(window, "lblReceiving"), "Waiting for packets");
        QCOMPARE(label(window, "lblToday"), "0");

        // Two good blocks of three plus one damaged packet: the panel shows "2/3 blocks", and one
        // damaged packet out of three received shows as a loss of 33%.
        station.send(PacketStream::a(1) + PacketStream::damaged(PacketStream::a(2)) + PacketStream::a(2));
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblReceiving"), PacketStream::NameA + " 2/3 blocks", 5000);
        QCOMPARE(label(window, "lblDamage"), "1, loss 33%");

        // The third block completes the product, so today's count rises to 1, the list gets one
        // entry and the panel goes back to waiting.
        station.send(PacketStream::a(3));
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblToday"), "1", 5000);
        const auto *list = window.findChild<QListWidget *>("lstProducts");
        QVERIFY(list);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), "10:00:00 " + PacketStream::NameA);
        QCOMPARE(label(window, "lblReceiving"), "Waiting for packets");

        // With the far end stopped, the line label reports that it is not open and that it is
        // retrying.
        station.line.stop();
        QTRY_VERIFY_WITH_TIMEOUT(label(window, "lblLine").startsWith("Not open: "), 5000);
        QVERIFY(label(window, "lblLine").endsWith(", retrying"));
    }
};

QTEST_MAIN(DrumlakeWindowTest)
#include "tst_drumlakewindow.moc"
