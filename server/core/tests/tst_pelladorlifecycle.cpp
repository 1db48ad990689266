/*
 * Tests the server program's start-up and shutdown with headless mode on, where no window may ever
 * appear. The init and cleanup slots switch headless mode on and off around each test. Each test
 * builds its own TestEnvironment and TestServerSettings, then drives a PelladorProgram through
 * start and requestShutdown. The tests check the listener, the loop, the feed, the server log and
 * the values left in RegistryStore. There are three cases: a normal run, a missing location, and a
 * stop requested before start.
 */
#include "server/core/PelladorProgram.h"
#include "common/RegistryStore.h"
#include "common/RunMode.h"
#include "server/core/ServerSettingNames.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

// The server's start-up and shutdown as a headless run has them: no window at all.
class PelladorLifecycleTest : public QObject
{
    Q_OBJECT

private slots:
    // Headless mode is cleared again in cleanup, so the flag never outlives a single test in this
    // process.
    void init() { RunMode::setHeadless(true); }
    void cleanup() { RunMode::setHeadless(false); }

    void headless_startsServesAndStopsWithoutAnyWindow()
    {
        TestEnvironment env;
        const TestServerSettings settings;
        PelladorProgram program(&env.errors);
        QVERIFY(program.start());
        QVERIFY(program.isRunning());
        QVERIFY(program.server().clients().listener().isListening());
        QVERIFY(program.server().loop().isRunning());
        // The start leaves its location prompt to the event loop: what it posted runs here.
        QCoreApplication::processEvents();
        // This is checked after processEvents, so any window the posted prompt could open would
        // already exist.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(env.messages.messages.isEmpty());

        program.requestShutdown();
        // No events are processed between requestShutdown and these checks, so the stop has
        // completed by the time requestShutdown returns.
        QVERIFY(program.isStopped());
        QVERIFY(!program.server().loop().isRunning());
        QVERIFY(!program.server().clients().listener().isListening());
        QVERIFY(!program.server().feed().isActive());
        const QStringList log = serverLogLines(env);
        QVERIFY(log.first().startsWith("Pellador     Program Started - "));
        QCOMPARE(log.last(), "Pellador     Program Stopped");
        // The fallback "unset" tells a missing value apart from a stored one.
        QCOMPARE(RegistryStore().read(ServerKeys::Settings, "Public", "unset"), "True");
        QCOMPARE(RegistryStore().read(ServerKeys::Settings, "Location", "unset"), "Test Server - Springfield, Illinois");
        // No window, so no window placement either.
        QCOMPARE(RegistryStore().read(ServerKeys::Screen, "MainState", "unset"), "unset");
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void headless_withoutLocation_saysWhichValueAndEndsWithoutShutdown()
    {
        TestEnvironment env;
        const TestServerSettings settings({{ServerValue::Location, ""}});
        PelladorProgram program(&env.errors);
        QVERIFY(program.start());
        // start still returns true; the stop comes later from posted work, so the test waits for
        // it with QTRY_VERIFY.
        QTRY_VERIFY(program.isStopped());
        QCOMPARE(env.messages.messages.size(), 1);
        QVERIFY(env.messages.messages.first().text.contains("\"Location\""));
        QVERIFY(env.messages.inputPrompts.isEmpty());
        // Ending without a shutdown leaves the normal stop line out of the log.
        QVERIFY(!serverLogLines(env).contains("Pellador     Program Stopped"));
        QCOMPARE(RegistryStore().read(ServerKeys::Settings, "Location", "unset"), "");
    }

    // A stop asked for during start-up is no failed start: the program stops before serving
    // and ends normally.
    void shutdownRequestedDuringStart_stopsBeforeServing()
    {
        TestEnvironment env;
        const TestServerSettings settings;
        PelladorProgram program(&env.errors);
        program.requestShutdown();
        // A stop asked for before start still counts as a successful start.
        QVERIFY(program.start());
        QVERIFY(program.isStopped());
        QVERIFY(!program.isRunning());
        QVERIFY(!program.server().clients().listener().isListening());
        QCOMPARE(serverLogLines(env).last(), "Pellador     Program Stopped");
    }
};

// QTEST_MAIN creates a QApplication, so the topLevelWidgets checks above have a real widget list
// to inspect.
QTEST_MAIN(PelladorLifecycleTest)
#include "tst_pelladorlifecycle.moc"
