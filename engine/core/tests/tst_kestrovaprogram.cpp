#include "Engine.h"
#include "KestrovaProgram.h"
#include "MainLabels.h"
#include "MainTick.h"
#include "PseudoTerminalPair.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "frmSetup.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Keeps the program off the machine's real serial ports: port 1 names no device.
void withoutSerialDevice(const TestEnvironment &env)
{
    RegistryStore().write(StoreKeys::Ports, "COM1", env.path("no-such-device"));
}

} // namespace

// The real program with its windows, offscreen.
class KestrovaProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void secondInstance_refusedWithoutLogLine()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaProgram first(env.programDir());
        QVERIFY(first.start());
        const QStringList linesBefore = env.readLines("KvLog.txt");

        KestrovaProgram second(env.programDir());
        QVERIFY(!second.start());
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, " The Retransmission Engine Is Already Running");
        QCOMPARE(env.messages.messages.first().title, "Kestrova");
        QCOMPARE(env.messages.messages.first().icon, OperatorMessages::Icon::Critical);
        QCOMPARE(env.readLines("KvLog.txt"), linesBefore);
        first.mainWindow()->exitProgram();
    }

    void restart_keepsGeometryAndMinimisedState()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        QRect normal;
        {
            KestrovaProgram program(env.programDir());
            QVERIFY(program.start());
            frmMain *window = program.mainWindow();
            window->setGeometry(40, 60, 700, 500);
            normal = window->geometry();
            program.mainWindow()->exitProgram();
        }
        {
            KestrovaProgram program(env.programDir());
            QVERIFY(program.start());
            QCOMPARE(program.mainWindow()->geometry(), normal);
            program.mainWindow()->showMinimized();
            program.mainWindow()->exitProgram();
        }
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        QVERIFY(program.mainWindow()->windowState() & Qt::WindowMinimized);
        QCOMPARE(program.mainWindow()->geometry(), normal);
        program.mainWindow()->exitProgram();
    }

    void setupDialog_fieldEditIsLiveAndCloseOnlyHides()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        frmSetup *setup = program.mainWindow()->setupDialog();
        QVERIFY(setup);
        QVERIFY(!setup->isVisible());
        auto *totdown = setup->findChild<QLineEdit *>("totdown");
        QVERIFY(totdown);
        QCOMPARE(totdown->text(), "9");
        totdown->setFocus();
        totdown->selectAll();
        QTest::keyClicks(totdown, "5");
        QCOMPARE(program.engine()->settings().text(Setting::TxUpTime), "5");
        setup->show();
        setup->close();
        QVERIFY(!setup->isVisible());
        QCOMPARE(program.mainWindow()->setupDialog(), setup);
        program.mainWindow()->exitProgram();
    }

    void setupDialog_leftWithBadLogSize_staysUntilCorrected()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        frmMain *window = program.mainWindow();
        frmSetup *setup = window->setupDialog();
        program.engine()->settings().setText(Setting::LogSize, "abc");
        setup->show();
        QApplication::setActiveWindow(setup);
        QTRY_VERIFY(setup->isActiveWindow());

        QApplication::setActiveWindow(window);
        QTRY_COMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, "Log file size must be numeric.");
        QVERIFY(setup->isVisible());
        QCOMPARE(RegistryStore().read(StoreKeys::Settings, Setting::LogSize, "<missing>"), "<missing>");

        program.engine()->settings().setText(Setting::LogSize, "1000");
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
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        auto *lblStatus2 = program.mainWindow()->findChild<QLabel *>("lblStatus2");
        QVERIFY(lblStatus2);
        QTest::mouseClick(lblStatus2, Qt::LeftButton);
        QVERIFY(program.engine()->mainTick().diagnosticsShown());
        program.engine()->tick();
        QVERIFY(!lblStatus2->text().isEmpty());
        QTest::mouseClick(lblStatus2, Qt::LeftButton);
        QVERIFY(!program.engine()->mainTick().diagnosticsShown());
        program.mainWindow()->exitProgram();
    }

    void mainWindow_hasALabelForEveryNameTheEngineWrites()
    {
        TestEnvironment env;
        withoutSerialDevice(env);
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        for (const QString &name : MainLabels::all())
            QVERIFY2(program.mainWindow()->findChild<QLabel *>(name), qPrintable(name));
        program.mainWindow()->exitProgram();
    }

    void portClick_reopensOnNextPortWithoutRestart()
    {
        TestEnvironment env;
        PseudoTerminalPair pair(env.programDir());
        withoutSerialDevice(env);
        RegistryStore().write(StoreKeys::Ports, "COM2", pair.engineEnd);
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        Engine &engine = *program.engine();
        QCOMPARE(engine.labels().text("lblDataRate"), "Unable to open Com Port # 1.");
        engine.tick();
        QCOMPARE(program.mainWindow()->findChild<QLabel *>("lblDataRate")->text(), "No Com Port Open");

        auto *lblOutPort = program.mainWindow()->setupDialog()->findChild<QLabel *>("lblOutPort");
        QVERIFY(lblOutPort);
        QTest::mouseClick(lblOutPort, Qt::LeftButton);
        QCOMPARE(lblOutPort->text(), "2");
        env.clock.advance(300); // the key-up delay of the port
        QCOMPARE(engine.settings().text(Setting::CommMessage), "Com Port # 2 opened for transmit.");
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
        env.writeBytes("KvMorse.txt", "E.     \r\n");
        KestrovaProgram program(env.programDir());
        QVERIFY(program.start());
        env.clock.advance(300); // the key-up delay of the port
        Engine &engine = *program.engine();
        QVERIFY(engine.isTimerActive());

        auto *mnuSendCWID = program.mainWindow()->findChild<QAction *>("mnuSendCWID");
        QVERIFY(mnuSendCWID);
        QCOMPARE(mnuSendCWID->text(), "Send &Morse ID");
        mnuSendCWID->trigger();
        QVERIFY(!engine.isTimerActive());
        env.clock.advance(1);
        auto *lblActivefile = program.mainWindow()->findChild<QLabel *>("lblActivefile");
        QCOMPARE(lblActivefile->text(), "Station ID");
        env.clock.advance(2000);
        QVERIFY(engine.isTimerActive());
        QCOMPARE(lblActivefile->text(), "");
        QCOMPARE(env.logMessages("KvLog.txt", "CW ID"), QStringList{" Sent - E"});
        program.mainWindow()->exitProgram();
    }
};

QTEST_MAIN(KestrovaProgramTest)
#include "tst_kestrovaprogram.moc"
