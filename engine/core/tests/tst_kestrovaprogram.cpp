/*
 * Runs the whole Kestrova program, its windows included, to check start-up and shutdown paths and
 * what the operator sees. This covers the single-instance lock, headless running, a failed start,
 * window state kept across restarts, the setup dialog, error reports, the queue views and the
 * status window. Most tests register a port path that does not exist, so the program starts
 * without touching real hardware, and end with exitProgram on the main window. The tests that need
 * a working port use a pseudo-terminal pair instead. Time moves only when the test clock is
 * advanced, so the key-up delay and timer refreshes happen exactly where the tests call advance().
 */
#include "engine/core/Engine.h"
#include "common/ErrorReport.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/core/KestrovaProgram.h"
#include "engine/core/tests/KestrovaStation.h"
#include "common/ProgramLocks.h"
#include "common/RunMode.h"
#include "engine/output/recording/RecordingComPort.h"
#include "engine/config/MainLabels.h"
#include "engine/core/MainTick.h"
#include "tests/support/PseudoTerminalPair.h"
#include "engine/queues/QueueState.h"
#include "common/RegistryStore.h"
#include "tests/support/TestEnvironment.h"
#include "engine/output/TransmitPort.h"
#include "engine/queues/TransmitStatistics.h"
#include "engine/core/ui/frmAbout.h"
#include "common/ui/frmError.h"
#include "engine/core/ui/frmMain.h"
#include "engine/config/ui/frmSetup.h"
#include "engine/core/ui/frmStatus.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Keeps the program off the machine's real serial ports: port 1 names no device.
void withoutSerialDevice(const TestEnvironment &env)
{
    // The path lies under the test directory and is never created, so opening port 1 fails.
    RegistryStore().write(StoreKeys::Ports, "COM1", env.path("no-such-device"));
}

} // namespace

// The real program with its windows, offscreen.
class KestrovaProgramTest : public QObject
{
    Q_OBJECT

private slots:
    // The application name is set once for all tests. The second-instance test expects it as the
    // title of the refusal message.
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void secondInstance_refusedWithoutLogLine()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        // The first lock set must be granted. Its refusal is empty.
        const ProgramLocks firstLocks(KestrovaProgram::identity(), env.programDir());
        QVERIFY(!firstLocks.refusal());
        KestrovaStation first(env.programDir());
        QVERIFY(first.start());
        const QStringList linesBefore = env.readLines("KvLog.txt");

        const ProgramLocks second(KestrovaProgram::identity(), env.programDir());
        // The second lock set is refused with value 0, after showing exactly one critical message.
        // It writes nothing to KvLog.txt, which is compared with the lines read before.
        QCOMPARE(second.refusal(), std::optional<int>(0));
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, " The Retransmission Engine Is Already Running");
        QCOMPARE(env.messages.messages.first().title, "Kestrova");
        QCOMPARE(env.messages.messages.first().icon, OperatorMessages::Icon::Critical);
        QCOMPARE(env.readLines("KvLog.txt"), linesBefore);
        // Closing the first instance lets its locks go before the environment is torn down.
        first.mainWindow()->exitProgram();
    }

    // Headless, as runProgram runs it: no window at all, and the engine still takes a
    // product in, sends it and stops with its log line.
    void headless_startsSendsAndStopsWithoutAnyWidget()
    {
        TestEnvironment env;
        // Headless mode is switched on before the program is built and switched off again before
        // the widget check.
        RunMode::setHeadless(true);
        auto recording = std::make_unique<RecordingComPort>();
        RecordingComPort &port = *recording;
        // A null error sink is passed: in headless mode no error window is wanted.
        KestrovaProgram program(std::make_unique<Engine>(env.programDir(), nullptr, std::move(recording)));
        QVERIFY(program.start());
        env.clock.advance(300); // the key-up delay of the port
        env.writeBytes("QmData/KvPri3/PROD.TXT", "product");
        // Ticks in 125 ms steps, up to 40 times (five seconds of test clock), until the product's
        // name appears in the bytes written to the port.
        for (int tick = 0; tick < 40 && !port.writtenBytes().contains("/PFPROD.TXT"); ++tick) {
            env.clock.advance(125);
            program.engine().tick();
        }
        QVERIFY(port.writtenBytes().contains("/PFPROD.TXT"));
        QVERIFY(program.heartbeat().isActive());
        program.stop();
        RunMode::setHeadless(false);
        // Nothing in the run may have created a widget, not even a hidden one.
        QVERIFY2(QApplication::allWidgets().isEmpty(), "a headless engine made a widget");
        // Stopping writes "Program Stopped" as the last log line.
        QVERIFY(env.readLines("KvLog.txt").last().endsWith("Program Stopped"));
    }

    // Without a window nobody can mend a failed start: the program does not run (and its
    // main function ends with status 1).
    void headless_failedStart_returnsFalse()
    {
        TestEnvironment env;
        RunMode::setHeadless(true);
        // A plain file named QmData stands where the data directory must be created, so start-up
        // fails with error 76.
        env.writeBytes("QmData", "a file where the data root should be");
        KestrovaProgram program(std::make_unique<Engine>(env.programDir(), nullptr, std::make_unique<RecordingComPort>()));
        // Headless, the failure makes start() return false. Neither the engine timer nor the
        // heartbeat is left running, and the error goes to the log only.
        QVERIFY(!program.start());
        RunMode::setHeadless(false);
        QVERIFY(!program.engine().isTimerActive());
        QVERIFY(!program.heartbeat().isActive());
        QVERIFY(env.readLines("KvLog.txt").first().contains("FormLoad     Error # 76, Cannot create directory "));
    }

    void restart_keepsGeometryAndMinimisedState()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        // The geometry read back after setGeometry is kept, because the window manager may adjust
        // it.
        QRect normal;
        {
            KestrovaStation program(env.programDir());
            QVERIFY(program.start());
            frmMain *window = program.mainWindow();
            window->setGeometry(40, 60, 700, 500);
            normal = window->geometry();
            // Exiting the first session saves the geometry.
            program.mainWindow()->exitProgram();
        }
        {
            KestrovaStation program(env.programDir());
            QVERIFY(program.start());
            QCOMPARE(program.mainWindow()->geometry(), normal);
            // The second session is closed while minimised, so its saved state is minimised.
            program.mainWindow()->showMinimized();
            program.mainWindow()->exitProgram();
        }
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        // The third session comes back minimised and still has the normal geometry from the first
        // session.
        QVERIFY(program.mainWindow()->windowState() & Qt::WindowMinimized);
        QCOMPARE(program.mainWindow()->geometry(), normal);
        program.mainWindow()->exitProgram();
    }

    void setupDialog_fieldEditIsLiveAndCloseOnlyHides()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        frmSetup *setup = program.mainWindow()->setupDialog();
        QVERIFY(setup);
        QVERIFY(!setup->isVisible());
        // "totdown" is the field for the TxUpTime setting. Its value on a fresh start is 9.
        auto *totdown = setup->findChild<QLineEdit *>("totdown");
        QVERIFY(totdown);
        QCOMPARE(totdown->text(), "9");
        totdown->setFocus();
        totdown->selectAll();
        // A keystroke changes the engine's setup form at once, with no confirm step.
        QTest::keyClicks(totdown, "5");
        QCOMPARE(program.engine()->setupForm().text(Setting::TxUpTime), "5");
        setup->show();
        setup->close();
        QVERIFY(!setup->isVisible());
        // Closing only hides the dialog: the main window hands back the same object.
        QCOMPARE(program.mainWindow()->setupDialog(), setup);
        program.mainWindow()->exitProgram();
    }

    void setupDialog_showsTheCountdownAndThePortMessage()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        frmSetup *setup = program.mainWindow()->setupDialog();
        auto *timeLeft = setup->findChild<QLabel *>("TimeLeft");
        auto *lastId = setup->findChild<QLabel *>("LastId");
        auto *portMessage = setup->findChild<QLabel *>("lblCommMesg");
        QVERIFY(timeLeft && lastId && portMessage);
        // The countdown starts at the identification interval, and no identification time is shown
        // yet.
        QCOMPARE(timeLeft->text(), "10");
        QCOMPARE(lastId->text(), "");
        // The port message comes from the failed open of the missing port 1.
        QCOMPARE(portMessage->text(), "Unable to open Com Port # 1.");

        auto *interval = setup->findChild<QLineEdit *>("IDTime");
        interval->clear();
        // Editing the interval resets the countdown to the new value at once and writes the
        // setting.
        QTest::keyClicks(interval, "15");
        QCOMPARE(timeLeft->text(), "15");
        QCOMPARE(program.engine()->setupForm().text(Setting::CWIDTime), "15");
        program.engine()->identificationCountdown().minutePassed();
        // After one minute the countdown shows 14, with a leading space in the label text.
        QCOMPARE(timeLeft->text(), " 14");
        // Reporting an identification fills LastId with the time, formatted as month/day/year and
        // a 12-hour clock.
        program.engine()->identificationCountdown().identified(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 10), Qt::UTC));
        QCOMPARE(lastId->text(), "3/2/2026 10:00:10 AM");
        program.mainWindow()->exitProgram();
    }

    void setupMenu_afterAFailedStart_showsTheSettingsDialog()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        env.writeBytes("QmData", "a file where the data root should be");
        KestrovaStation program(env.programDir());
        // With windows, start() still returns true after the failed start. The operator is told
        // with one message, in place of the log-only headless path.
        QVERIFY(program.start());
        QCOMPARE(env.messages.messages.size(), 1);
        QVERIFY(env.messages.messages.first().text.startsWith("FormLoad: Error # 76, "));

        auto *mnuSetup = program.mainWindow()->findChild<QAction *>("mnuSetup");
        QVERIFY(mnuSetup);
        // After a failed start the setup menu still opens the settings dialog, filled with the
        // default up time.
        mnuSetup->trigger();
        frmSetup *setup = program.mainWindow()->setupDialog();
        QVERIFY(setup);
        QVERIFY(setup->isVisible());
        QCOMPARE(setup->findChild<QLineEdit *>("totdown")->text(), "9");
        program.mainWindow()->exitProgram();
    }

    void errorReport_showsTheErrorWindowOwnedByTheMainWindow()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        // Reporting an error creates a visible frmError window whose parent is the main window.
        // Its text joins the program, form and procedure names given here with dots.
        ReportError(5, "Access denied", 0, "Kestrova", "frmMain", "Timer", QString(), nullptr);

        auto *window = program.mainWindow()->findChild<frmError *>("frmError");
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parent(), program.mainWindow());
        QVERIFY(window->errorText().contains("Kestrova.frmMain.Timer"));
        program.mainWindow()->exitProgram();
    }

    void setupDialog_leftWithBadLogSize_staysUntilCorrected()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        frmMain *window = program.mainWindow();
        frmSetup *setup = window->setupDialog();
        // A non-numeric log size is put straight into the form, skipping keyboard input.
        program.engine()->setupForm().setText(Setting::LogSize, "abc");
        setup->show();
        QApplication::setActiveWindow(setup);
        QTRY_VERIFY(setup->isActiveWindow());

        // Making the main window active checks the dialog. The bad value brings one message, the
        // dialog stays open and nothing is stored.
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, "Log file size must be numeric.");
        QVERIFY(setup->isVisible());
        QCOMPARE(RegistryStore().read(StoreKeys::Settings, Setting::LogSize, "<missing>"), "<missing>");

        // Once the value is numeric, leaving the dialog hides it and a LogSize value is stored.
        // The test expects the stored value to be 50000.
        program.engine()->setupForm().setText(Setting::LogSize, "1000");
        QApplication::setActiveWindow(setup);
        QTRY_VERIFY(setup->isActiveWindow());
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(!setup->isVisible());
        QCOMPARE(RegistryStore().read(StoreKeys::Settings, Setting::LogSize, "<missing>"), "50000");
        window->exitProgram();
    }

    void statusClick_togglesTimerDiagnostics()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        auto *lblStatus2 = program.mainWindow()->findChild<QLabel *>("lblStatus2");
        QVERIFY(lblStatus2);
        // Each click on lblStatus2 toggles the timer diagnostics. While they are shown, a tick
        // writes text into the label.
        QTest::mouseClick(lblStatus2, Qt::LeftButton);
        QVERIFY(program.engine()->mainTick().diagnosticsShown());
        program.engine()->tick();
        QVERIFY(!lblStatus2->text().isEmpty());
        QTest::mouseClick(lblStatus2, Qt::LeftButton);
        QVERIFY(!program.engine()->mainTick().diagnosticsShown());
        program.mainWindow()->exitProgram();
    }

    // The family's icon, as the server's windows show it.
    void aboutBox_showsTheProgramIcon()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        program.mainWindow()->findChild<QAction *>("mnuHelpAbout")->trigger();
        // The about box is found as a child of the main window and must be showing an icon pixmap.
        auto *about = program.mainWindow()->findChild<frmAbout *>();
        QVERIFY(about && about->isVisible());
        QVERIFY(!about->findChild<QLabel *>("picIcon")->pixmap().isNull());
        QVERIFY(!program.mainWindow()->windowIcon().isNull());
        program.mainWindow()->exitProgram();
    }

    void mainWindow_hasALabelForEveryNameTheEngineWrites()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        // Every label name the engine writes must exist on the main window, or its text would have
        // nowhere to go.
        for (const QString &name : MainLabels::all())
            QVERIFY2(program.mainWindow()->findChild<QLabel *>(name), qPrintable(name));
        program.mainWindow()->exitProgram();
    }

    void portClick_reopensOnNextPortWithoutRestart()
    {
        TestEnvironment env;
        PseudoTerminalPair pair(env.programDir());
        withoutSerialDevice(env);
        // Port 1 is missing and port 2 is a pseudo-terminal, so moving to the next port succeeds.
        RegistryStore().write(StoreKeys::Ports, "COM2", pair.engineEnd);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        Engine &engine = *program.engine();
        // The engine's own label text still holds the failed-open message, while the window shows
        // "No Com Port Open" after the next tick.
        QCOMPARE(engine.labels().text("lblDataRate"), "Unable to open Com Port # 1.");
        engine.tick();
        QCOMPARE(program.mainWindow()->findChild<QLabel *>("lblDataRate")->text(), "No Com Port Open");

        auto *lblOutPort = program.mainWindow()->setupDialog()->findChild<QLabel *>("lblOutPort");
        QVERIFY(lblOutPort);
        // Clicking the port number moves to port 2 and reopens it without a restart. The open is
        // reported after the key-up delay and the main timer is running.
        QTest::mouseClick(lblOutPort, Qt::LeftButton);
        QCOMPARE(lblOutPort->text(), "2");
        env.clock.advance(300); // the key-up delay of the port
        QCOMPARE(engine.transmitPort().portMessage(), "Com Port # 2 opened for transmit.");
        QVERIFY(engine.isTimerActive());
        program.mainWindow()->exitProgram();
    }

    void sendMorseIdMenu_keysTheStationIdWithTheMainTimerStopped()
    {
        TestEnvironment env;
        PseudoTerminalPair pair(env.programDir());
        RegistryStore().write(StoreKeys::Ports, "COM1", pair.engineEnd);
        RegistryStore().write(StoreKeys::Settings, Setting::CWIDText, "e");
        RegistryStore().write(StoreKeys::Settings, Setting::LogProgram, "1");
        // The Morse table file is written so that the ID text "e" can be keyed.
        env.writeBytes("KvMorse.txt", "E.     \r\n");
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        env.clock.advance(300); // the key-up delay of the port
        Engine &engine = *program.engine();
        QVERIFY(engine.isTimerActive());

        auto *mnuSendCWID = program.mainWindow()->findChild<QAction *>("mnuSendCWID");
        QVERIFY(mnuSendCWID);
        QCOMPARE(mnuSendCWID->text(), "Send &Morse ID");
        // Sending the Morse ID stops the main timer at once. One millisecond later the active-file
        // label shows "Station ID".
        mnuSendCWID->trigger();
        QVERIFY(!engine.isTimerActive());
        env.clock.advance(1);
        auto *lblActivefile = program.mainWindow()->findChild<QLabel *>("lblActivefile");
        QCOMPARE(lblActivefile->text(), "Station ID");
        // After the ID is keyed the main timer runs again, the label is cleared and one CW ID log
        // line names the text sent.
        env.clock.advance(2000);
        QVERIFY(engine.isTimerActive());
        QCOMPARE(lblActivefile->text(), "");
        QCOMPARE(env.logMessages("KvLog.txt", "CW ID"), QStringList{" Sent - E"});
        program.mainWindow()->exitProgram();
    }
    void deleteKeyOnQueueView_sparesTheHeadBeingSentAndClearsTheSelection()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        QueueState &queues = program.engine()->queues();
        // Five files are written to KvXmit and queued at index 3. The head, A.TXT, is then moved
        // to KvSent and marked as being sent.
        for (const QString name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) {
            env.writeBytes("QmData/KvXmit/" + name, name.toUtf8());
            queues.append(3, name);
        }
        QVERIFY(QFile::rename(env.path("QmData/KvXmit/A.TXT"), env.path("QmData/KvSent/A.TXT")));
        queues.setSending(3, {"A.TXT", 1, 2});
        auto *list = program.mainWindow()->findChild<QListView *>("PriorityList_3");
        QVERIFY(list);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Rows 0 (A.TXT, being sent) and 3 (D.TXT) are selected together.
        for (const int row : {0, 3})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);

        // Backspace is ignored and all five entries remain.
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(queues.entries(3).size(), 5);
        // Delete removes only D.TXT and its file. The head being sent stays in the queue, the
        // selection is cleared, and A.TXT is absent from KvXmit only because it was moved to
        // KvSent.
        QTest::keyClick(list, Qt::Key_Delete);

        QCOMPARE(queues.entries(3), (QStringList{"A.TXT", "B.TXT", "C.TXT", "E.TXT"}));
        QCOMPARE(QDir(env.path("QmData/KvXmit")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"B.TXT", "C.TXT", "E.TXT"}));
        QVERIFY(!list->selectionModel()->hasSelection());
        program.mainWindow()->exitProgram();
    }

    void queueStatusWindow_showsPendingAndMaximumAndRefreshesEveryFourSeconds()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaStation program(env.programDir());
        QVERIFY(program.start());
        Engine &engine = *program.engine();
        for (const QString name : {"A.TXT", "B.TXT", "C.TXT"})
            engine.queues().append(3, name);
        engine.queues().setSending(3, {"A.TXT", 1, 2});
        // A maximum of 7 is recorded for index 3. The window shows it in its fourth row.
        engine.statistics().queueLengthSeen(3, 7);

        auto *mnuStatus = program.mainWindow()->findChild<QAction *>("mnuStatus");
        QVERIFY(mnuStatus);
        QCOMPARE(mnuStatus->text(), "&Queue Status");
        // Triggering the menu twice still leaves one status window, and it is not modal.
        mnuStatus->trigger();
        mnuStatus->trigger();
        const QList<frmStatus *> windows = program.mainWindow()->findChildren<frmStatus *>();
        QCOMPARE(windows.size(), 1);
        frmStatus *status = windows.first();
        QVERIFY(status->isVisible());
        QVERIFY(!status->isModal());
        QCOMPARE(status->windowTitle(), "Kestrova Status");
        const auto label = [status](const QString &name) { return status->findChild<QLabel *>(name)->text(); };
        QCOMPARE(label("lblTitleQueue"), "Queue");
        QCOMPARE(label("lblTitlePending"), "Pending");
        QCOMPARE(label("lblTitleMax"), "Maximum Waiting");
        for (int i = 0; i < 10; ++i) {
            const QString element = "_" + QString::number(i);
            QCOMPARE(label("lblQueue" + element), QString::number(i + 1));
            // The pending count at index 3 is all three entries, the head being sent included.
            QCOMPARE(label("lblPending" + element), i == 3 ? "3" : "0");
            QCOMPARE(label("lblMaxWait" + element), i == 3 ? "7" : "0");
        }

        engine.queues().append(3, "D.TXT");
        engine.statistics().queueLengthSeen(3, 8);
        // The window refreshes only when a full UpdateIntervalMs has passed: one millisecond short
        // it still shows 3, and on the interval it shows the new 4 and maximum 8.
        env.clock.advance(frmStatus::UpdateIntervalMs - 1);
        QCOMPARE(label("lblPending_3"), "3");
        env.clock.advance(1);
        QCOMPARE(label("lblPending_3"), "4");
        QCOMPARE(label("lblMaxWait_3"), "8");
        engine.queues().append(3, "E.TXT");
        // Each following interval refreshes again, picking up E.TXT.
        env.clock.advance(frmStatus::UpdateIntervalMs);
        QCOMPARE(label("lblPending_3"), "5");

        auto *cmdClose = status->findChild<QPushButton *>("cmdClose");
        QCOMPARE(cmdClose->text(), "&Close");
        const QPointer<frmStatus> closed(status);
        // Close deletes the window later through the event loop. Posting the deferred deletes
        // makes the QPointer go null.
        QTest::mouseClick(cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        // One more interval runs after the window is destroyed, before the program exits.
        env.clock.advance(frmStatus::UpdateIntervalMs);
        program.mainWindow()->exitProgram();
    }
};

QTEST_MAIN(KestrovaProgramTest)
#include "tst_kestrovaprogram.moc"
