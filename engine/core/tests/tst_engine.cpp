/*
 * Tests the engine's start and stop and the helpers around them. The start tests cover data and
 * ingest directories, log lines, keyword lists, the key-up delay, the ingest program and the
 * window placement. Other tests cover failures of the data root and the settings store, a
 * read-only store, the import of saved settings and the folder purger's age limit. Each test
 * builds its own TestEnvironment with its own store, log and clock, a RecordingComPort in place of
 * a serial line and a FakeEngineWindow. The tests move that clock themselves, for example past the
 * 300 ms key-up delay, to reach the step they check.
 */
#include "engine/core/Engine.h"
#include "engine/core/MainTick.h"
#include "engine/core/tests/FakeEngineWindow.h"
#include "engine/core/FolderPurger.h"
#include "tests/support/ReadOnlyStore.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RegistryStore.h"
#include "engine/config/SettingNames.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestEnvironment.h"
#include "engine/output/TransmitPort.h"
#include "engine/output/TransmitTimeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Eleven priority folders KvPri1 to KvPri11, plus KvXmit, KvSent and RxFiles: fourteen names in
// all.
QStringList expectedDataDirectories()
{
    QStringList names;
    for (int n = 1; n <= 11; ++n)
        names << QStringLiteral("KvPri%1").arg(n);
    return names << "KvXmit" << "KvSent" << "RxFiles";
}

QString createdIngestLine(const QString &directory)
{
    // The group is read from the created directory itself, so the expected line holds for whatever
    // group the account has.
    return "Created the ingest directory " + directory + ", writable for the group " + QFileInfo(directory).group();
}

QString defaultListsLine(const TestEnvironment &env)
{
    return "No keyword lists found: wrote the default lists KvList0.txt, KvList1.txt, KvList4.txt, KvList9.txt to "
           + env.programDir();
}

} // namespace

class EngineTest : public QObject
{
    Q_OBJECT

private:
    static void writeDated(const TestEnvironment &env, const QString &relative, const QDateTime &date)
    {
        // The content is written first and the modification time set after, so the purger sees the
        // given date rather than the time of writing.
        env.writeBytes(relative, "queued");
        QFile file(env.path(relative));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    }

    // One pass with the engine's default age limit of 2.5 hours.
    static void purgeOnce(const QString &folder)
    {
        // The purger is used in this order: folder, age limit in hours, take the folder, purge.
        FolderPurger purger;
        purger.setFolder(folder);
        purger.setAgeLimit(2.5f);
        purger.takeFolder();
        purger.purgeNow();
    }

private slots:
    void start_freshInstall_createsDataDirectoriesAndLogsStart()
    {
        TestEnvironment env;
        // A fixed clock makes the time stamp of each log line known exactly.
        env.clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(8, 0, 0)));
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        env.clock.advance(300); // the key-up delay of the port

        QStringList found = QDir(env.path("QmData")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList expected = expectedDataDirectories();
        // Both lists are sorted, so the check does not depend on the order in which the directory
        // is listed.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        const QString stamp = "12/16/26 08:00:00 Kestrova     ";
        // The three start lines come in this order: program start, created ingest directory,
        // default keyword lists.
        QCOMPARE(env.readLines("KvLog.txt"),
                 (QStringList{stamp + "Program Started - 1.0 build 0",
                              stamp + createdIngestLine(env.path("QmData/RxFiles")), stamp + defaultListsLine(env)}));
        QVERIFY(window.shown);
        QVERIFY(window.dialogLoaded);
        QVERIFY(engine.isTimerActive());
        QCOMPARE(engine.labels().text("lblCompressionRatio"), "Compression = 1:1");
        QCOMPARE(engine.labels().text("lblThroughput"), "Throughput = 1200 BPS");
        // The transmit time limit counts from the moment of start.
        QCOMPARE(engine.timeLimit().transmitStart(), env.clock.now());
        QVERIFY(env.messages.messages.isEmpty());
    }

    // Receiving programs under other accounts of the group drop their products there.
    void start_missingIngestDirectory_createdForTheGroupOnce()
    {
        TestEnvironment env;
        const QString ingest = env.path("incoming/products");
        RegistryStore().write(StoreKeys::Settings, Setting::IngestPath, ingest);
        // The second run finds the directory already there and creates and logs nothing, so
        // exactly one log line mentions it.
        for (int run = 0; run < 2; ++run) {
            Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
            FakeEngineWindow window;
            engine.start(window);
        }

        struct stat status {};
        QCOMPARE(stat(QFile::encodeName(ingest).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        // 02775 is the setgid bit with rwxrwxr-x, so the group can write there.
        QCOMPARE(status.st_mode & 07777, mode_t(02775));
        QCOMPARE(env.logMessages("KvLog.txt", "Kestrova").filter("ingest directory"),
                 QStringList{createdIngestLine(ingest)});
        QVERIFY(env.errors.shown.isEmpty());
    }

    void start_keywordLists_defaultsOnlyWhereNoneExist_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QStringList>("listFiles");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("no list at all")
            << QString() << QStringList{"KvList0.txt", "KvList1.txt", "KvList4.txt", "KvList9.txt"} << QStringList{"defaults"};
        // An empty list file of the operator's still counts as a list, so no defaults are written
        // beside it.
        QTest::newRow("the operator's empty list") << "KvList3.txt" << QStringList{"KvList3.txt"} << QStringList{};
    }
    void start_keywordLists_defaultsOnlyWhereNoneExist()
    {
        QFETCH(QString, present);
        QFETCH(QStringList, listFiles);
        QFETCH(QStringList, logged);
        TestEnvironment env;
        if (!present.isEmpty())
            env.writeBytes(present, {});
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);

        QCOMPARE(QDir(env.programDir()).entryList({"KvList*.txt"}, QDir::Files, QDir::Name), listFiles);
        QCOMPARE(env.logMessages("KvLog.txt", "Kestrova").filter("keyword lists"),
                 logged.isEmpty() ? QStringList() : QStringList{defaultListsLine(env)});
        if (!logged.isEmpty()) {
            QCOMPARE(engine.keywordLists().entries(9), QStringList{"*"});
            QVERIFY(engine.keywordLists().entries(0).contains("TOR*"));
        }
    }

    // The key-up delay leaves the event loop running: another timer fires meanwhile,
    // and the main timer starts only when the delay has passed.
    void start_keyUpDelay_eventsRunAndMainTimerWaits()
    {
        TestEnvironment env;
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        bool otherTimerFired = false;
        // This timer runs on real time, while the engine's clock stays still until the test
        // advances it.
        QTimer::singleShot(20, this, [&] { otherTimerFired = true; });

        QTRY_VERIFY(otherTimerFired);
        QVERIFY(!engine.isTimerActive());
        QVERIFY(!engine.transmitPort().ComPortOpen());
        // One millisecond short of the delay, the main timer is still off; the last millisecond
        // starts it and opens the port.
        env.clock.advance(299);
        QVERIFY(!engine.isTimerActive());
        env.clock.advance(1);
        QVERIFY(engine.isTimerActive());
        QVERIFY(engine.transmitPort().ComPortOpen());
        QCOMPARE(engine.transmitPort().portMessage(), "Com Port # 1 opened for transmit.");
    }

    void start_startsTheStationsIngestProgramFromTheProgramDirectory()
    {
        TestEnvironment env;
        {
            RegistryStore store;
            // With the engine setting 2, the test expects Zintar to be started with QmStart and
            // Drumlake to be left alone.
            store.write(StoreKeys::Settings, Setting::Engine, "2");
        }
        const StandInProgram drumlake(env.programDir(), QStringLiteral("Drumlake"));
        const StandInProgram zintar(env.programDir(), QStringLiteral("Zintar"));
        // Only the stand-ins count, whatever else runs on the machine.
        const auto standInRuns = [&](const QString &name) {
            return (name == QStringLiteral("Zintar") ? zintar : drumlake).isAlive();
        };
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>(), nullptr, standInRuns);
        FakeEngineWindow window;
        engine.start(window);
        env.clock.advance(300); // the key-up delay
        QTRY_COMPARE(zintar.arguments(), QStringList{"QmStart"});
        QVERIFY(drumlake.arguments().isEmpty());
    }

    void start_restoresStoredPlacement()
    {
        TestEnvironment env;
        {
            RegistryStore store;
            store.write(StoreKeys::Screen, "MainLeft", "33");
            store.write(StoreKeys::Screen, "MainWidth", "640.5");
            // Top and height are left unstored, so top falls back to the 50 that the fake window's
            // centre() set. The width 640.5 shows that fractions survive.
            store.write(StoreKeys::Screen, "MainState", "1");
        }
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        QCOMPARE(window.current.left, 33.0);
        QCOMPARE(window.current.top, 50.0);
        QCOMPARE(window.current.width, 640.5);
        QCOMPARE(window.current.state, 1);
    }

    void stop_logsStopAndKeepsGeometryWhenMinimised()
    {
        TestEnvironment env;
        FakeEngineWindow window;
        {
            Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
            engine.start(window);
            // The first run stops with a normal window at 12, 34, 800 by 600, and its geometry is
            // written.
            window.current = {12, 34, 800, 600, WindowPlacement::Normal};
            engine.stop(window);
            QVERIFY(!engine.isTimerActive());
            QVERIFY(!window.dialogLoaded);
        }
        {
            Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
            engine.start(window);
            // The second run stops minimised, so only the state is written and the first run's
            // geometry stays in the store.
            window.current = {500, 500, 100, 100, WindowPlacement::Minimised};
            engine.stop(window);
        }
        RegistryStore store;
        QCOMPARE(store.read(StoreKeys::Screen, "MainLeft", {}), "12");
        QCOMPARE(store.read(StoreKeys::Screen, "MainHeight", {}), "600");
        QCOMPARE(store.read(StoreKeys::Screen, "MainState", {}), "1");
        QVERIFY(env.readLines("KvLog.txt").last().endsWith("Kestrova     Program Stopped"));
    }

    void start_directoryCannotBeCreated_reportsFormLoadAndStillTicks()
    {
        TestEnvironment env;
        // A file in place of the data root makes creating the directories fail.
        env.writeBytes("QmData", "a file where the data root should be");
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);

        const QStringList lines = env.readLines("KvLog.txt");
        // The log holds just the one error line.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("FormLoad     Error # 76, Cannot create directory "), qPrintable(lines.first()));
        QVERIFY(lines.first().endsWith(", occurred at reference (unspecified), in Kestrova"));
        QCOMPARE(env.messages.messages.size(), 1);
        QVERIFY(env.messages.messages.first().text.startsWith("FormLoad: Error # 76, "));
        QCOMPARE(env.messages.messages.first().icon, OperatorMessages::Icon::Critical);
        // The operator still gets the window and its settings dialog to mend the cause.
        QVERIFY(window.shown);
        QVERIFY(window.dialogLoaded);
        QVERIFY(engine.isTimerActive());
    }

    void start_unreadableStore_reportsAndKeepsRunning()
    {
        TestEnvironment env;
        // A directory at the store's path cannot be read as the store file.
        QDir().mkdir(env.storePath()); // the store file cannot be read
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        QCOMPARE(env.messages.messages.size(), 1);
        QVERIFY(env.messages.messages.first().text.contains("Settings store"));
        QVERIFY(engine.isTimerActive());
    }

    void saveSettings_storeNotWritable_reportsError()
    {
        TestEnvironment env;
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        QFile::remove(env.storePath());
        // The store is swapped for a directory after start, so only the save meets it.
        QDir().mkdir(env.storePath());
        // saveSettings still returns true; the failure shows up as one shown error and a
        // SaveSettings log line.
        QVERIFY(engine.saveSettings());
        QCOMPARE(env.errors.shown.size(), 1);
        QVERIFY(env.readLines("KvLog.txt").last().contains("SaveSettings"));
    }

    // A service's store is read-only: the stop leaves it alone and logs no error, the
    // placement waits in the state file, and the next start takes it from there.
    void stop_readOnlyStore_placementGoesToTheStateFile()
    {
        TestEnvironment env;
        const QByteArray operatorStore = "; the operator's own\n[Software]\nQuellmark\\Kestrova\\Screen\\MainLeft=5\n";
        const ReadOnlyStore readOnly(env, operatorStore);
        // The test is skipped where the account can write the store despite its permissions.
        if (!readOnly.holds())
            QSKIP("The store stays writable for this account.");
        FakeEngineWindow window;
        {
            Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
            engine.start(window);
            QCOMPARE(window.current.left, 5.0);
            window.current = {12, 34, 800, 600, WindowPlacement::Normal};
            engine.stop(window);
        }
        // The operator's store is left as it was, byte for byte.
        QCOMPARE(readOnly.text(), operatorStore);
        QVERIFY(env.readLines("KvLog.txt").last().endsWith("Kestrova     Program Stopped"));
        QVERIFY(env.errors.shown.isEmpty());
        // The placement of the stop lands in KvState.ini instead.
        QVERIFY(env.readBytes("KvState.ini").contains("Quellmark\\Kestrova\\Screen\\MainLeft=12"));

        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        engine.start(window);
        // The next start takes left and height from the state file, not the value 5 in the store.
        QCOMPARE(window.current.left, 12.0);
        QCOMPARE(window.current.height, 600.0);
    }

    void saveSettings_readOnlyStore_saysSoAndKeepsTheStore()
    {
        TestEnvironment env;
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        const ReadOnlyStore readOnly(env, "; the operator's own\n");
        if (!readOnly.holds())
            QSKIP("The store stays writable for this account.");
        // A setting changed after the store went read-only, to see that it stays in use after the
        // failed save.
        engine.setupForm().setText(Setting::CWIDText, "W1AW");
        QVERIFY(engine.saveSettings());
        QCOMPARE(readOnly.text(), "; the operator's own\n");
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text,
                 "Your settings are in use until the program stops, but they could not be saved. The settings store "
                     + readOnly.path() + " cannot be written: Permission denied.");
        QCOMPARE(env.messages.messages.first().icon, OperatorMessages::Icon::Warning);
        QVERIFY(env.errors.shown.isEmpty());
        QCOMPARE(engine.setupForm().text(Setting::CWIDText), "W1AW");
    }

    void importSettings_answersAndMessages_data()
    {
        QTest::addColumn<bool>("exportFirst");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("texts");
        // For "no", the export's message is cleared, so only the question remains.
        QTest::newRow("no") << true << false << QStringList{"Do you really want to import the backup registry entries?"};
        // With nothing exported there is no backup to import, even after yes.
        QTest::newRow("missing file") << false << true
                                      << QStringList{"Do you really want to import the backup registry entries?",
                                                     "The Quellmark registry file could not be found."};
        QTest::newRow("imported") << true << true
                                  << QStringList{"Your Quellmark registry entries have been saved.",
                                                 "Do you really want to import the backup registry entries?",
                                                 "Your backup registry file was successfully imported."};
    }
    void importSettings_answersAndMessages()
    {
        QFETCH(bool, exportFirst);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, texts);
        TestEnvironment env;
        RegistryStore().write(StoreKeys::Settings, Setting::CWSpeed, "30");
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        if (exportFirst) {
            engine.exportSettings();
            if (!answerYes)
                env.messages.messages.clear();
        }
        // The store is changed after the export, so a successful import shows as the value going
        // back to 30.
        RegistryStore().write(StoreKeys::Settings, Setting::CWSpeed, "99");
        env.messages.answers.enqueue(answerYes ? OperatorMessages::Answer::Yes : OperatorMessages::Answer::No);
        engine.importSettings();

        QStringList shown;
        for (const auto &message : std::as_const(env.messages.messages)) {
            shown << message.text;
            // Every message carries the engine's caption as its title.
            QCOMPARE(message.title, Engine::caption());
        }
        QCOMPARE(shown, texts);
        QCOMPARE(RegistryStore().read(StoreKeys::Settings, Setting::CWSpeed, {}), exportFirst && answerYes ? "30" : "99");
    }

    void purger_deletesOnlyFilesOlderThanLimit()
    {
        TestEnvironment env;
        // The files come into the folder three hours before the purge.
        env.clock.setNow(QDateTime::currentDateTime().addSecs(3 * 3600));
        writeDated(env, "old/A.TXT", env.clock.now().addSecs(-3 * 3600));
        // A is dated three hours before the purge and B two, against the 2.5-hour limit: only A
        // goes.
        writeDated(env, "old/B.TXT", env.clock.now().addSecs(-2 * 3600));

        purgeOnce(env.path("old/"));
        QVERIFY(!QFile::exists(env.path("old/A.TXT")));
        QVERIFY(QFile::exists(env.path("old/B.TXT")));
    }

    void purger_keepsAFileDatedLongAgoUntilItHasLainThereTheLimit_data()
    {
        QTest::addColumn<int>("minutesThere");
        QTest::addColumn<bool>("kept");
        QTest::newRow("just arrived") << 0 << true;
        QTest::newRow("there two hours") << 120 << true;
        QTest::newRow("there three hours") << 180 << false;
    }

    // A product arrives with the date its sender gave it, days ago.
    void purger_keepsAFileDatedLongAgoUntilItHasLainThereTheLimit()
    {
        QFETCH(int, minutesThere);
        QFETCH(bool, kept);
        TestEnvironment env;
        // The date is three days back, yet the rows keep the file at 0 and 120 minutes and remove
        // it at 180, so the file's date alone does not make it old.
        writeDated(env, "queue/OLD.TXT", QDateTime::currentDateTime().addDays(-3));
        env.clock.setNow(QDateTime::currentDateTime().addSecs(minutesThere * 60));

        purgeOnce(env.path("queue/"));
        QCOMPARE(QFile::exists(env.path("queue/OLD.TXT")), kept);
    }
};

// Runs the tests under a QCoreApplication, so none of them needs a display.
QTEST_GUILESS_MAIN(EngineTest)
#include "tst_engine.moc"
