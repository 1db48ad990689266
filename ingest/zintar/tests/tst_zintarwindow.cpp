/*
 * Starts a ZintarProgram on a ZintarStation's program directory, opens frmMain on it and checks
 * the window against what the station's upstream sends. The two helpers look up child widgets by
 * object name, so these tests depend on the names frmMain gives its rows.
 */
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/tests/ZintarStation.h"
#include "ingest/zintar/ui/frmMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace quellmark;
using namespace quellmark::zintar;
using namespace quellmark::ingest;

namespace {

// A missing label yields text naming it, so a failed comparison shows which label was absent
// instead of an empty string.
QString label(const frmMain &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
}

// A missing list gives an empty list.
QStringList items(const frmMain &window, const char *name)
{
    QStringList texts;
    if (const auto *list = window.findChild<QListWidget *>(QString::fromLatin1(name))) {
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
    }
    return texts;
}

} // namespace

class ZintarWindowTest : public QObject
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
        ZintarStation station;
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        frmMain window(program);
        window.showAtStart(fromLauncher);
        QCOMPARE(window.windowTitle(), "Zintar");
        // QTRY is used because the minimised state may only show once events have been processed.
        QTRY_COMPARE(window.isMinimized(), fromLauncher);
    }

    void window_showsTheServerTheIdentityTheProductComingInAndTheServersKnown()
    {
        ZintarStation station;
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        frmMain window(program);
        window.showAtStart(false);
        QVERIFY(station.upstream.waitForLink());
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblServer"), station.upstream.entry(), 5000);
        QCOMPARE(label(window, "lblIdentity"), ZintarStation::email());
        QCOMPARE(label(window, "lblReceiving"), "Waiting for packets");
        QCOMPARE(label(window, "lblToday"), "0");
        QCOMPARE(items(window, "lstServers"), QStringList{station.upstream.entry()});

        // Three packets, one of them damaged: two of three blocks arrive, one packet is damaged,
        // and 1 of 3 gives the 33% loss.
        station.upstream.send(PacketStream::a(1) + PacketStream::damaged(PacketStream::a(2)) + PacketStream::a(2));
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblReceiving"), PacketStream::NameA + " 2/3 blocks", 5000);
        QCOMPARE(label(window, "lblState"), "Receiving");
        QCOMPARE(label(window, "lblDamage"), "1, loss 33%");

        station.upstream.send(PacketStream::a(3));
        // The server list received adds [::1]:2211 to the entry already known.
        station.upstream.sendServerList({station.upstream.entry(), "[::1]:2211"});
        // The third block completes the product, so today's count becomes 1 and the product
        // appears in the list.
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "lblToday"), "1", 5000);
        QCOMPARE(items(window, "lstProducts"), QStringList{"10:00:00 " + PacketStream::NameA});
        QTRY_COMPARE_WITH_TIMEOUT(items(window, "lstServers"), (QStringList{station.upstream.entry(), "[::1]:2211"}), 5000);
    }
};

QTEST_MAIN(ZintarWindowTest)
#include "tst_zintarwindow.moc"
