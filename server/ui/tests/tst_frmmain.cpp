/*
 * Qt Test cases for the main window. Each builds its own TestEnvironment and Program. The tests
 * check label captions and tooltips, and a full start-up and shutdown with their store and log
 * results. They cover start refused when both programs feed, start with a warning when neither
 * does, and the location prompt after start. They also check placement restore and save, the
 * reset-pending menu, the pending-label click, closing a waiting modal dialog on shutdown,
 * bringing a minimised window forward, and error reports owned by the main window.
 */
#include "server/ui/BringToFront.h"
#include "common/ui/ErrorWindow.h"
#include "server/core/PelladorServer.h"
#include "server/ui/tests/ProgramUnderTest.h"
#include "common/RegistryStore.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"
#include "common/ui/frmError.h"
#include "server/ui/frmMain.h"
#include "common/ui/MainWindowErrors.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

// Registering the type lets std::optional<QString> serve as a test data column.
Q_DECLARE_METATYPE(std::optional<QString>)

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void labels_haveCaptionsTooltipsAndFirstTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("rate caption") << "lblBytesPerSecondDesc" << "Data Rate" << "";
        QTest::newRow("rate") << "lblBytesPerSecond" << "" << "";
        QTest::newRow("serving caption") << "lblDataBlocksDesc" << "Serving" << "";
        QTest::newRow("serving") << "lblDataBlock" << "" << "Data block being sent.";
        QTest::newRow("pending caption") << "lblPendingDesc" << "Pending Data" << "";
        QTest::newRow("pending") << "lblPending" << "" << "Number of outstanding packets to send.";
        QTest::newRow("clients caption") << "lblClientsConnectedDesc" << "Clients" << "";
        QTest::newRow("clients") << "lblClientsConnected" << "" << "Number of clients currently connected.";
        QTest::newRow("quality caption") << "lblPercentageDesc" << "Data Quality" << "";
        QTest::newRow("quality") << "lblPercentage" << "" << "Percentage of packets that are received good.";
        QTest::newRow("status caption") << "lblStatusDesc" << "Status" << "";
        QTest::newRow("status") << "lblStatus" << "Listening" << "Server status.";
        QTest::newRow("host master") << "lblHostMasterStatus" << "Host Master off-line" << "";
        QTest::newRow("type caption") << "lblServerTypeDesc" << "Server Type" << "";
        QTest::newRow("type") << "lblServerType" << "" << "Server Type.";
        QTest::newRow("allowed caption") << "lblMaxClientsDesc" << "Allowed Clients" << "";
        QTest::newRow("allowed") << "lblMaxClients" << "" << "Maximum number of clients allowed.";
        QTest::newRow("port caption") << "lblServerPortDesc" << "Port" << "";
        QTest::newRow("port") << "lblServerPort" << "" << "Server TCP Port.";
        QTest::newRow("address caption") << "lblServerAddressDesc" << "Server Address" << "";
        QTest::newRow("address") << "lblServerAddress" << "" << "Server IP Address";
    }
    void labels_haveCaptionsTooltipsAndFirstTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        TestEnvironment env;
        Program p(env);
        const QLabel *label = p.window.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->toolTip(), tooltip);
        // Every data row also checks the window title.
        QCOMPARE(p.window.windowTitle(), "ByteBlaster Server - by Quellmark");
    }

    void load_runsStartupThenShutdownStoresState()
    {
        TestEnvironment env;
        Program p(env);
        // A successful start leaves the window visible, the tray added and the serving loop
        // running, with no message shown and no prompt.
        QVERIFY(p.program.start());
        QVERIFY(p.window.isVisible());
        QVERIFY(p.window.tray().isAdded());
        QCOMPARE(p.window.tray().tip(), "Quellmark ByteBlaster Server");
        QCOMPARE(p.label(lblServerPort), QString::number(p.settings.tcpPort));
        QCOMPARE(p.label(lblMaxClients), "10");
        QCOMPARE(p.label(lblServerType), "Public");
        QCOMPARE(p.label(lblServerAddress), "Checking");
        QVERIFY(p.window.findChild<QLabel *>(lblHostMasterStatus)->isVisible());
        QVERIFY(p.server.loop().isRunning());
        QVERIFY(env.messages.messages.isEmpty());
        QVERIFY(env.messages.inputPrompts.isEmpty());

        p.server.labels().setText(lblStatus, "Connected Client # 3");
        QCOMPARE(p.label(lblStatus), "Connected Client # 3");

        // Shutdown removes the tray, stops the loop and listener, and logs the last line. The
        // store then holds settings and placement, including MainState "0" for a normal window.
        p.program.requestShutdown();
        QVERIFY(!p.window.tray().isAdded());
        QVERIFY(!p.server.loop().isRunning());
        QVERIFY(!p.server.clients().listener().isListening());
        const QStringList log = serverLogLines(env);
        QVERIFY(log.first().startsWith("Pellador     Program Started - "));
        QCOMPARE(log.last(), "Pellador     Program Stopped");
        QCOMPARE(stored(ServerKeys::Settings, "Public"), "True");
        QCOMPARE(stored(ServerKeys::Settings, "Location"), "Test Server - Springfield, Illinois");
        QCOMPARE(stored(ServerKeys::Screen, "MainState"), "0");
        QCOMPARE(stored(ServerKeys::Screen, "MainWidth"), QString::number(p.window.width()));
    }

    void load_bothProgramsFeeding_endsWithoutTouchingStoreOrPorts()
    {
        TestEnvironment env;
        Program p(env, {});
        // PacketHost is written as "True" under the shared key before start. The store bytes are
        // captured after that write, so comparing them shows that the failed start wrote nothing.
        RegistryStore().write(ServerKeys::Shared, "PacketHost", "True");
        const QByteArray before = env.readBytes("registry.ini");
        QVERIFY(!p.program.start());
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, "Error");
        QVERIFY(!p.window.tray().isAdded());
        QVERIFY(!p.server.feed().isActive());
        QVERIFY(!p.server.clients().listener().isListening());
        QVERIFY(!p.server.commandListener().isListening());
        QCOMPARE(env.readBytes("registry.ini"), before);
        // The start never completed, so no stop line is logged.
        QVERIFY(!serverLogLines(env).contains("Pellador     Program Stopped"));
    }

    void load_noProgramFeeding_warnsAndRuns()
    {
        TestEnvironment env;
        Program p(env);
        // PacketHost "False" under the engine settings gives exactly one Warning, and the server
        // listens anyway.
        RegistryStore().write(ServerKeys::EngineSettings, "PacketHost", "False");
        QVERIFY(p.program.start());
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, "Warning");
        QVERIFY(p.server.clients().listener().isListening());
    }

    void location_empty_isAskedForAfterStart_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("answered") << std::optional<QString>("Station 9 - Springfield, Illinois") << false;
        QTest::newRow("cancelled") << std::optional<QString>() << true;
    }
    void location_empty_isAskedForAfterStart()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, ends);
        TestEnvironment env;
        // With an empty Location, the prompt arrives only after start, through the queued
        // activation hook, so the test waits with QTRY. An answer keeps the tray and sets the
        // location; a cancel ends with the tray removed. In both cases the stored Location stays
        // empty.
        Program p(env, {{ServerValue::Location, ""}});
        env.messages.inputAnswers.enqueue(answer);
        QVERIFY(p.program.start());
        QTRY_COMPARE(env.messages.inputPrompts.size(), 1);
        QCOMPARE(p.window.tray().isAdded(), !ends);
        if (!ends)
            QCOMPARE(p.server.settings().Location, *answer);
        QVERIFY(!serverLogLines(env).contains("Pellador     Program Stopped"));
        QCOMPARE(stored(ServerKeys::Settings, "Location"), "");
    }

    void placement_isRestoredAndSaved()
    {
        TestEnvironment env;
        Program p(env);
        {
            RegistryStore store;
            store.write(ServerKeys::Screen, "MainLeft", "40");
            store.write(ServerKeys::Screen, "MainTop", "50");
            store.write(ServerKeys::Screen, "MainWidth", "600");
            store.write(ServerKeys::Screen, "MainHeight", "410");
        }
        QVERIFY(p.program.start());
        // The stored left, top, width and height are all applied at start.
        QCOMPARE(p.window.pos(), QPoint(40, 50));
        QCOMPARE(p.window.size(), QSize(600, 410));
        p.window.move(70, 80);
        p.program.requestShutdown();
        // Moving the window changes only the stored position; the stored height stays 410.
        QCOMPARE(stored(ServerKeys::Screen, "MainLeft"), "70");
        QCOMPARE(stored(ServerKeys::Screen, "MainTop"), "80");
        QCOMPARE(stored(ServerKeys::Screen, "MainHeight"), "410");
    }

    void placement_minimisedAtShutdown_keepsLastNormalGeometry()
    {
        TestEnvironment env;
        Program p(env);
        RegistryStore().write(ServerKeys::Screen, "MainLeft", "40");
        QVERIFY(p.program.start());
        p.window.move(90, 90);
        // The window is minimised before shutdown. MainState is stored as "1", MainLeft keeps 40
        // instead of 90, and MainWidth stays unset because no position or size is written while
        // minimised.
        p.window.showMinimized();
        // Without a tray, minimising leaves the window on screen.
        QVERIFY(p.window.isVisible());
        p.program.requestShutdown();
        QCOMPARE(stored(ServerKeys::Screen, "MainState"), "1");
        QCOMPARE(stored(ServerKeys::Screen, "MainLeft"), "40");
        QCOMPARE(stored(ServerKeys::Screen, "MainWidth"), "unset");
    }

    void resetPending_isShownOnWarningAndHiddenWhenChosen()
    {
        TestEnvironment env;
        Program p(env);
        QAction *reset = p.action("mnuResetPending");
        QVERIFY(!reset->isVisible());
        // The menu entry follows the loop's flag. Triggering it restores the pending label to the
        // palette colours and hides it again.
        p.server.loop().setResetPendingVisible(true);
        p.server.labels().setBackground(lblPending, Qt::red);
        QVERIFY(reset->isVisible());
        reset->trigger();
        QVERIFY(!reset->isVisible());
        QCOMPARE(p.server.labels().background(lblPending), p.window.palette().color(QPalette::Window));
        QCOMPARE(p.server.labels().foreground(lblPending), p.window.palette().color(QPalette::ButtonText));
    }

    void pendingLabel_click_showsTickSeconds()
    {
        TestEnvironment env;
        Program p(env);
        QVERIFY(p.program.start());
        QTest::mouseClick(p.window.findChild<QLabel *>(lblPending), Qt::LeftButton);
        // After a left click on the pending label, the clock is set to 10:00:07 and one tick is
        // served. The label must then read "7 7 ".
        env.clock.setNow(QDateTime(env.clock.now().date(), QTime(10, 0, 7)));
        p.server.loop().serveTick();
        QCOMPARE(p.label(lblPending), "7 7 ");
    }

    void shutdownRequest_closesWaitingDialog()
    {
        TestEnvironment env;
        Program p(env);
        QDialog box(&p.window);
        box.setModal(true);
        // The shutdown request is queued with a zero timer, so it runs inside box.exec's loop and
        // rejects the dialog.
        QTimer::singleShot(0, &p.program, &PelladorProgram::requestShutdown);
        QCOMPARE(box.exec(), int(QDialog::Rejected));
    }

    void bringToFront_restoresMinimisedWindow()
    {
        TestEnvironment env;
        Program p(env);
        p.window.showMinimized();
        // BringToFront returns true, and the window comes back un-minimised and visible.
        QVERIFY(BringToFront(&p.window));
        QVERIFY(!p.window.isMinimized());
        QVERIFY(p.window.isVisible());
    }

    void reports_areShownInErrorWindowOwnedByMainWindow()
    {
        TestEnvironment env;
        ErrorWindow errorWindow("Pellador");
        // The error window created for a report is owned by the widget given to setMainWindow, and
        // it shows the report text.
        MainWindowErrors errors(errorWindow);
        QWidget mainWindow;
        errors.setMainWindow(&mainWindow);
        errors.showError("Error # 5", nullptr);
        QVERIFY(errorWindow.window());
        QCOMPARE(errorWindow.window()->parent(), &mainWindow);
        QCOMPARE(errorWindow.window()->errorText(), "Error # 5");
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_frmmain.moc"
