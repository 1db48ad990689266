/*
 * Exercises ActivityLog against a TestEnvironment that supplies a settable clock, a scratch
 * directory and an error display that records what it is given. Each test builds a log with
 * makeLog, writes lines, and then inspects KvLog.txt, KvLog.old, the recorded errors or the
 * clock's pending callbacks. Retries only happen as the test moves the clock forward, so each
 * timing check sits just before and just after an attempt is due.
 */
#include "common/ActivityLog.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace quellmark;

class ActivityLogTest : public QObject
{
    Q_OBJECT

private:
    // The limit and daily flag are captured by copy into the lambdas, so the log can still query
    // them after this call returns; the last Settings member is passed as null.
    std::unique_ptr<ActivityLog> makeLog(TestEnvironment &env, qint64 limit, bool daily)
    {
        return std::make_unique<ActivityLog>(ActivityLog::Settings{
            env.path("KvLog.txt"), env.path("KvLog.old"), [limit] { return limit; }, [daily] { return daily; },
            &env.errors, nullptr});
    }

private slots:
    void line_padsSourceToTwelveColumns_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12 characters") << "CheckForNewF" << "08/28/06 14:03:09 CheckForNewF Fills";
        QTest::newRow("11 characters") << "Packet Sent" << "08/28/06 14:03:09 Packet Sent  Fills";
        // "Stats" has 5 characters, so it gets 7 spaces to fill twelve columns, then one more
        // space before the text.
        QTest::newRow("short") << "Stats" << "08/28/06 14:03:09 Stats        Fills";
        // A source longer than twelve characters is written whole with one space after it, so the
        // text starts further right.
        QTest::newRow("longer, never cut") << "CheckPriorityLists" << "08/28/06 14:03:09 CheckPriorityLists Fills";
    }
    void line_padsSourceToTwelveColumns()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        TestEnvironment env;
        // A fixed time makes the MM/dd/yy hh:mm:ss prefix of the expected line exact.
        env.clock.setNow(QDateTime(QDate(2006, 8, 28), QTime(14, 3, 9)));
        makeLog(env, 100000, false)->write(source, "Fills");
        // Every line ends in CR LF.
        QCOMPARE(env.readBytes("KvLog.txt"), (expected + "\r\n").toUtf8());
    }

    void write_overLimit_rotatesReplacingOldFile()
    {
        TestEnvironment env;
        env.writeBytes("KvLog.old", "previous rotation\r\n");
        // 99990 bytes plus the 59-byte line (18 for date and time, 12 for source, 1 space, 26
        // text, 2 CR LF) gives 100049, which is over the 100000 limit.
        env.writeBytes("KvLog.txt", QByteArray(99990, 'x'));
        auto log = makeLog(env, 100000, false);
        log->write("Stats", "this line passes the limit");
        // Rotation moves the whole file, including the line just written, to KvLog.old, replaces
        // what was there before, and leaves no KvLog.txt.
        QVERIFY(!QFile::exists(env.path("KvLog.txt")));
        const QByteArray old = env.readBytes("KvLog.old");
        QVERIFY(old.startsWith(QByteArray(99990, 'x')));
        QVERIFY(old.endsWith("this line passes the limit\r\n"));
        log->write("Stats", "next");
        // The next write starts a fresh KvLog.txt that holds only that line.
        QCOMPARE(env.readLines("KvLog.txt").size(), 1);
    }

    void write_atLimit_keepsFile()
    {
        TestEnvironment env;
        auto log = makeLog(env, 38, false);
        log->write("Stats", "12345"); // exactly 38 bytes with CR LF
        // 18 + 12 + 1 + 5 + 2 = 38 bytes, equal to the limit; a file at the limit is kept, so
        // rotation needs the size to exceed it.
        QCOMPARE(QFileInfo(env.path("KvLog.txt")).size(), 38);
        QVERIFY(!QFile::exists(env.path("KvLog.old")));
    }

    void write_dailyLog_neverRotates()
    {
        TestEnvironment env;
        // Every line is longer than the 50-byte limit, yet with the daily flag set none of them
        // causes a rotation.
        auto log = makeLog(env, 50, true);
        for (int i = 0; i < 5; ++i)
            log->write("Stats", "a line that is long enough to pass the limit");
        QCOMPARE(env.readLines("KvLog.txt").size(), 5);
        QVERIFY(!QFile::exists(env.path("KvLog.old")));
    }

    // A directory in the file's place stands for a file another program holds. Attempts
    // come 10 ms apart; freed at 495 ms, the lines go with the attempt at 500 ms, in order.
    void write_heldBriefly_retriesAndLosesNothing()
    {
        TestEnvironment env;
        QDir().mkdir(env.path("KvLog.txt"));
        auto log = makeLog(env, 100000, false);
        // The first attempt fails at once because the path is a directory, and the line is held
        // for a retry.
        log->write("Stats", "kept");
        env.clock.advance(5);
        // This line is written while the first is still pending, so it queues behind it instead of
        // overtaking it.
        log->write("Stats", "kept too");
        env.clock.advance(490);
        QVERIFY(QFileInfo(env.path("KvLog.txt")).isDir());
        QDir().rmdir(env.path("KvLog.txt"));
        env.clock.advance(4);
        // At 499 ms the next attempt, due at 500 ms, has not run yet, so the file appears only
        // when an attempt fires.
        QVERIFY(!QFile::exists(env.path("KvLog.txt")));
        env.clock.advance(1);

        const QStringList lines = env.readLines("KvLog.txt");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(" kept"));
        QVERIFY(lines[1].endsWith(" kept too"));
        // A retry that finally succeeds reports nothing.
        QVERIFY(env.errors.shown.isEmpty());
    }

    // 200 attempts, 10 ms apart: the report comes with the last one, at 1990 ms.
    void write_heldTooLong_showsLogFileError()
    {
        TestEnvironment env;
        QDir().mkdir(env.path("KvLog.txt"));
        auto log = makeLog(env, 100000, false);
        log->write("Stats", "lost");
        env.clock.advance(1989);
        // At 1989 ms the last attempt is still to come, so nothing has been reported.
        QVERIFY(env.errors.shown.isEmpty());
        env.clock.advance(1);
        QCOMPARE(env.errors.shown.size(), 1);
        // The report text starts with this fixed prefix and ends in CR LF.
        QVERIFY(env.errors.shown.first().startsWith("Log File Error: 75 "));
        QVERIFY(env.errors.shown.first().endsWith("\r\n"));
        // Once the last attempt has failed, no retry is left scheduled on the clock.
        QCOMPARE(env.clock.pendingCallbacks(), 0);
    }

    void write_pendingLinesAtTheEnd_getOneLastAttempt()
    {
        TestEnvironment env;
        QDir().mkdir(env.path("KvLog.txt"));
        auto log = makeLog(env, 100000, false);
        log->write("Kestrova", "Program Stopped");
        QDir().rmdir(env.path("KvLog.txt"));
        // Destroying the log makes one final attempt for the queued lines, and it succeeds now
        // that the directory is gone.
        log.reset();
        QCOMPARE(env.readLines("KvLog.txt").size(), 1);
    }

    // A disk that fills part-way through a line: the part written is cut off again, so the
    // lines after it start on lines of their own.
    void write_diskFullPartWayThroughALine_nextLineStartsOnItsOwn()
    {
        TestEnvironment env;
        auto log = makeLog(env, 100000, false);
        log->write("Kestrova", "Program Started");
        const qint64 before = QFileInfo(env.path("KvLog.txt")).size();
        {
            // For this scope FileSizeLimit caps the file size at 20 bytes beyond the current file,
            // so the longer line can only be written in part.
            FileSizeLimit full(rlim_t(before + 20));
            log->write("QueueJournal", "a line far longer than the twenty bytes left on the disk");
        }
        // The partial write is truncated back, so the file is exactly as it was before, and one
        // error is shown.
        QCOMPARE(QFileInfo(env.path("KvLog.txt")).size(), before);
        QCOMPARE(env.errors.shown.size(), 1);
        log->write("Kestrova", "Program Stopped");

        const QStringList lines = env.readLines("KvLog.txt");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("Program Started"));
        QVERIFY(lines[1].endsWith("Program Stopped"));
        // Only the date's two slashes appear; a leftover fragment of the failed line would begin
        // with its own date and add two more.
        QCOMPARE(lines[1].count("/"), 2);
    }

    void writeLog_withoutInstalledLog_doesNothing()
    {
        // With no log installed, WriteLog writes nothing; the test passes as long as nothing
        // crashes.
        ActivityLog::install(nullptr);
        WriteLog("Stats", "nowhere");
    }
};

QTEST_GUILESS_MAIN(ActivityLogTest)
#include "tst_activitylog.moc"
