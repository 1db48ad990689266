#include "server/ui/tests/ProgramUnderTest.h"
#include "server/ServerDeployment.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/ui/frmAbout.h"
#include "server/ui/frmStatus.h"

#include <QDesktopServices>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

// Stands in for the desktop: records what the shell would have opened.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices calls the named method "open" on this object through the meta-object
    // system, which is why open is declared as a public slot.
    OpenedUrls()
    {
        for (const char *scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Removes the handlers again, so later URL opens in the same process do not reach this
    // destroyed object.
    ~OpenedUrls() override
    {
        for (const char *scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // Filled in the order the URLs were opened, which the menu test relies on when comparing the
    // whole list.
    QList<QUrl> urls;

public slots:
    // Only records the URL; nothing is launched.
    void open(const QUrl &url) { urls.append(url); }
};

namespace {

// Separators become "-" so a menu's layout compares as one list, e.g. {"&Open Pellador", "-",
// "&Close"}.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Item texts in row order, from row 0 up to count() - 1.
QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

} // namespace

class ServerWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The Program is built with the web page and support mail values these menus use. The log is
    // handed over as a local file URL for BBLog.txt in the environment, and the mail address gains
    // a "mailto:" scheme. The list's order follows the order of the three triggers.
    void menus_openLogWebPageAndMailThroughTheDesktop()
    {
        TestEnvironment env;
        OpenedUrls desktop;
        Program p(env, {{ServerValue::WebPage, "https://bb.example.org/pellador"},
                        {ServerValue::SupportMail, "help@example.org"}});
        QVERIFY(p.program.start());
        p.action("mnuViewLog")->trigger();
        p.action("mnuHelpWeb")->trigger();
        p.action("mnuEmail")->trigger();
        QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(env.path("BBLog.txt")),
                                            QUrl("https://bb.example.org/pellador"),
                                            QUrl("mailto:help@example.org")}));
    }

    void serverStatus_linkDown_showsOffLineAndBuiltInServers()
    {
        TestEnvironment env;
        Program p(env);
        p.settings.hostMaster.stopListening();
        QVERIFY(p.program.start());
        p.action("mnuStatus")->trigger();
        auto *status = p.window.findChild<frmStatus *>();
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->windowTitle(), "Server - Status");
        QCOMPARE(status->findChild<QLabel *>("lblHostConnect")->text(), "Host Master: Off-Line");
        QCOMPARE(status->findChild<QLabel *>("lblServers")->text(), "Current Server List");
        QCOMPARE(status->findChild<QLabel *>("lblSatServers")->text(), "Current Sat Server List");
        // BuiltInServers is one '|'-separated string, so splitting it gives the rows the list must
        // show.
        QCOMPARE(items(status->findChild<QListWidget *>("lstServers")),
                 QString::fromLatin1(ServerDeployment::BuiltInServers).split('|'));
        QCOMPARE(items(status->findChild<QListWidget *>("lstSatServers")), QStringList());
    }

    // The lists change again after the window opens, and the window keeps showing the earlier
    // ones. It takes its copy when it opens and does not follow later changes.
    void serverStatus_linkUp_showsOnLineAndListsAsTheyWere()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        // The link must be up before the window opens, or the label would read Off-Line.
        QTRY_VERIFY(p.server.link()->isConnected());
        p.server.lists().setServers({"10.1.1.1:1000", "10.1.1.2:2000"});
        p.server.lists().SatServerList.setStringList({"10.2.2.2:1000"});
        p.action("mnuStatus")->trigger();
        QPointer<frmStatus> status = p.window.findChild<frmStatus *>();
        p.server.lists().setServers({"10.9.9.9:1000"});
        QCOMPARE(status->findChild<QLabel *>("lblHostConnect")->text(), "Host Master: On-Line");
        QCOMPARE(items(status->findChild<QListWidget *>("lstServers")), QStringList({"10.1.1.1:1000", "10.1.1.2:2000"}));
        QCOMPARE(items(status->findChild<QListWidget *>("lstSatServers")), QStringList({"10.2.2.2:1000"}));
        status->findChild<QPushButton *>("cmdClose")->click();
        // Close destroys the window, and the QPointer clearing shows it.
        QTRY_VERIFY(!status);
    }

    // The program is never started here: the about window opens from the menu on its own.
    void about_showsTitleVersionAndPurpose()
    {
        TestEnvironment env;
        Program p(env);
        p.action("mnuAbout")->trigger();
        QPointer<frmAbout> about = p.window.findChild<frmAbout *>();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), "About Pellador");
        QCOMPARE(about->findChild<QLabel *>("lblTitle")->text(), "Pellador");
        // The whole label must match, e.g. "Version 2.1 Build 37"; extra text before or after
        // fails.
        QVERIFY(about->findChild<QLabel *>("lblVersion")->text().contains(QRegularExpression("^Version \\d+\\.\\d+ Build \\d+$")));
        QCOMPARE(about->findChild<QLabel *>("lblDescription")->text(),
                 "Pellador is used to retransmit the EMWIN data over the internet.");
        QVERIFY(!about->findChild<QLabel *>("picIcon")->pixmap().isNull());
        about->findChild<QPushButton *>("cmdOK")->click();
        QTRY_VERIFY(!about);
    }

    // The pop-up's default action is the open item; triggering it on a hidden window must show it,
    // not minimized.
    void trayPopUp_opensWindowByDefaultItem()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        QMenu &popUp = p.window.tray().popUp();
        QCOMPARE(captions(&popUp), QStringList({"&Open Pellador", "-", "&Close"}));
        QVERIFY(popUp.defaultAction());
        QCOMPARE(popUp.defaultAction()->objectName(), "mnuPUOpen");
        p.window.hide();
        popUp.defaultAction()->trigger();
        QVERIFY(p.window.isVisible());
        QVERIFY(!p.window.isMinimized());
    }

    // Close from the tray shuts the whole server down: the tray icon is removed, the client
    // listener closes, the log ends with the stop line and MainState "0" is stored.
    void trayPopUp_close_shutsTheServerDown()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        p.window.tray().popUp().findChild<QAction *>("mnuPUClose")->trigger();
        QVERIFY(!p.window.tray().isAdded());
        QVERIFY(!p.server.clients().listener().isListening());
        QCOMPARE(serverLogLines(env).last(), "Pellador     Program Stopped");
        QCOMPARE(stored(ServerKeys::Screen, "MainState"), "0");
    }

    // Both starting heights are tried, so the gesture is shown to work in either direction.
    void percentageGesture_switchesHeightAndBack_data()
    {
        QTest::addColumn<bool>("compactFirst");
        QTest::newRow("full first") << false;
        QTest::newRow("compact first") << true;
    }
    void percentageGesture_switchesHeightAndBack()
    {
        QFETCH(bool, compactFirst);
        TestEnvironment env;
        Program p(env);
        // The full height is stored before the start, so the window opens at it whatever placement
        // an earlier run left.
        RegistryStore().write(ServerKeys::Screen, "MainHeight", QString::number(frmMain::FullHeight));
        QVERIFY(p.program.start());
        QCOMPARE(p.window.height(), frmMain::FullHeight);
        const int compactHeight = p.window.compactHeight();
        QVERIFY(compactHeight < frmMain::FullHeight);
        if (compactFirst)
            p.window.resize(p.window.width(), compactHeight);
        // The casts give both branches of the conditional the same type as compactHeight.
        const int firstHeight = compactFirst ? compactHeight : int(frmMain::FullHeight);
        const int otherHeight = compactFirst ? int(frmMain::FullHeight) : compactHeight;
        auto *percentage = p.window.findChild<QLabel *>(lblPercentage);
        // A right-click with Ctrl+Alt switches to the other height; a second one switches back.
        QTest::mouseClick(percentage, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(p.window.height(), otherHeight);
        QTest::mouseClick(percentage, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(p.window.height(), firstHeight);
    }

    // The compact window shows the status and three whole rows of the client list.
    void compactWindow_showsThreeWholeClientRows()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        auto *percentage = p.window.findChild<QLabel *>(lblPercentage);
        QTest::mouseClick(percentage, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(p.window.height() < frmMain::FullHeight);
        auto *clients = p.window.findChild<QListView *>("lstClients");
        // The compact height is such that the list's viewport is exactly three font lines high,
        // e.g. 3 × 15 = 45 pixels for a 15-pixel font.
        QCOMPARE(clients->viewport()->height(), 3 * clients->fontMetrics().height());
    }

    // Each row differs from Ctrl+Alt with the right button in one respect; the Shift row shows
    // that extra keys also cancel the gesture, so the modifiers must match exactly.
    void percentageGesture_otherKeysOrButton_doNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::newRow("no keys") << Qt::RightButton << Qt::KeyboardModifiers();
        QTest::newRow("ctrl only") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("with shift") << Qt::RightButton
                                    << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTest::newRow("left button") << Qt::LeftButton << (Qt::ControlModifier | Qt::AltModifier);
    }
    void percentageGesture_otherKeysOrButton_doNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, keys);
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        const int before = p.window.height();
        QTest::mouseClick(p.window.findChild<QLabel *>(lblPercentage), button, keys);
        QCOMPARE(p.window.height(), before);
    }

    // A plain right-click sends nothing, and only the Ctrl+Alt click sends, so exactly one
    // ShowActivity reaches the host master.
    void statusGesture_sendsShowActivityOverConnectedLink()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        StandInHostMaster &hostMaster = p.settings.hostMaster;
        // The host master must see the link, and the server must report it connected, before the
        // gesture has a link to send over.
        QVERIFY(hostMaster.waitForLink());
        QTRY_VERIFY(p.server.link()->isConnected());
        auto *status = p.window.findChild<QLabel *>(lblStatus);
        QTest::mouseClick(status, Qt::RightButton);
        QTest::mouseClick(status, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(hostMaster.received().contains("ShowActivity"));
        QCOMPARE(hostMaster.received().count("ShowActivity"), 1);
    }

    // Without a link, the gesture shows no error and leaves the window as it was.
    void statusGesture_linkDown_isIgnored()
    {
        TestEnvironment env;
        Program p(env);
        p.settings.hostMaster.stopListening();
        QVERIFY(p.program.start());
        QTest::mouseClick(p.window.findChild<QLabel *>(lblStatus), Qt::RightButton,
                          Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(env.errors.shown.isEmpty());
        QVERIFY(p.window.isVisible());
    }
};

// A full GUI main, since these tests open windows, menus and the tray.
QTEST_MAIN(ServerWindowsTest)
#include "tst_serverwindows.moc"
