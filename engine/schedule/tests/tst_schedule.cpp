/*
 * Tests Schedule through ScheduleFixture. Entries of the form "hh:mm source destination" are
 * stored in lower case and saved to KvSched.txt with CRLF line ends; duplicates are ignored and
 * malformed ones are refused with a question message. Further tests cover loading and removing
 * entries, and ProcessSchedule copying each entry's source at its minute under the manual clock.
 * Results are checked as lines of the fixture's activity log. Copy errors take the form
 * copyFailure builds, and held sources are retried as the clock is advanced.
 */
#include "tests/support/FileLease.h"
#include "engine/queues/FileUtilities.h"
#include "engine/schedule/tests/ScheduleFixture.h"

#include <QFile>
#include <QTest>

#include <cerrno>

using namespace quellmark;
using namespace quellmark::kestrova;

using OperatorMessages::Icon;
using LogLine = std::pair<QString, QString>;

namespace {

// Added to a system error code to make a copy failure's error number.
constexpr qint32 CopyErrorBase = -2147220504;

// Compared exactly, including the CRLF and the blank before the last one.
const QString NotFormatted = "The schedule is not formatted properly.\r\nClick More Information for the format. \r\n";
const QString NotATime =
    "The time you entered is not valid.\r\nEnter the time in the format hh:mm. \r\nFor example: 08:00\r\n";

// error: the errno of the failed copy; code: the system error code its number carries.
QString copyFailure(int error, int code, const QString &source, const QString &destination)
{
    // The number is CopyErrorBase plus code, so code 2 gives -2147220502; the errno picks the
    // DllErrorText.
    return QStringLiteral("Error # %1, Copy File Failed: dll error - %2, occurred at reference (unspecified), in "
                          "CopyFile - Source File: %3, Destination File: %4")
        .arg(CopyErrorBase + code)
        .arg(DllErrorText(error), source, destination);
}

} // namespace

class ScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void add_entryWithPaths_storedInLowerCaseAndSaved()
    {
        ScheduleFixture f;
        // The environment's path may contain capitals; the stored and saved entry is the whole
        // line in lower case.
        const QString entry = "13:00 " + f.env.path("FillFile.txt") + " " + f.env.path("QmData/KvPri6/FillFile.txt");

        QCOMPARE(f.schedule.add(entry), Schedule::AddResult::Added);

        QCOMPARE(f.schedule.entryList(), QStringList{entry.toLower()});
        // Each saved entry ends in CRLF, including the last.
        QCOMPARE(f.env.readBytes("KvSched.txt"), entry.toLower().toUtf8() + "\r\n");
        QVERIFY(f.env.messages.messages.isEmpty());
    }

    void add_malformed_refusedWithItsMessage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Shape problems give the "Schedule" title: a one-digit hour, no space or an empty entry.
        // A well-shaped time that is not valid gives "Schedule Time": an hour of 24 or more, a
        // minute of 60, or letters.
        QTest::newRow("one hour digit") << "9:00 /a/src /a/dst" << "Schedule" << NotFormatted;
        QTest::newRow("no space") << "13:00/a/src" << "Schedule" << NotFormatted;
        QTest::newRow("empty") << "" << "Schedule" << NotFormatted;
        QTest::newRow("hour 25") << "25:00 /a/src /a/dst" << "Schedule Time" << NotATime;
        QTest::newRow("hour 24") << "24:00 /a/src /a/dst" << "Schedule Time" << NotATime;
        QTest::newRow("minute 60") << "12:60 /a/src /a/dst" << "Schedule Time" << NotATime;
        QTest::newRow("letters") << "ab:cd /a/src /a/dst" << "Schedule Time" << NotATime;
    }
    void add_malformed_refusedWithItsMessage()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ScheduleFixture f;

        QCOMPARE(f.schedule.add(entry), Schedule::AddResult::Refused);

        QCOMPARE(f.env.messages.messages.size(), 1);
        QCOMPARE(f.env.messages.messages.first().title, title);
        QCOMPARE(f.env.messages.messages.first().text, text);
        QCOMPARE(f.env.messages.messages.first().icon, Icon::Question);
        QVERIFY(f.schedule.entryList().isEmpty());
        // A refused entry writes no schedule file at all.
        QVERIFY(!QFile::exists(f.schedule.filePath()));
    }

    void entryTime_everyTimeOfDay_read()
    {
        // Every one of the 1440 minutes reads back as its own time.
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const QTime time(minute / 60, minute % 60);
            QCOMPARE(Schedule::entryTime(time.toString("hh:mm") + " /a/src /a/dst"), time);
        }
        ScheduleFixture f;
        QCOMPARE(f.schedule.add("23:59 /a/src /a/dst"), Schedule::AddResult::Added);
        QCOMPARE(f.schedule.add("00:00 /a/src /a/dst"), Schedule::AddResult::Added);
        QVERIFY(f.env.messages.messages.isEmpty());
    }

    void add_sameEntryTwice_addedOnceSilently()
    {
        ScheduleFixture f;
        QCOMPARE(f.schedule.add("06:30 /a/src /a/dst"), Schedule::AddResult::Added);
        // The duplicate differs only in case, so it is compared in lower case; it is neither
        // stored nor saved again, and no message is shown.
        QCOMPARE(f.schedule.add("06:30 /A/SRC /a/dst"), Schedule::AddResult::Duplicate);

        QCOMPARE(f.schedule.entryList(), QStringList{"06:30 /a/src /a/dst"});
        QCOMPARE(f.env.readLines("KvSched.txt"), QStringList{"06:30 /a/src /a/dst"});
        QVERIFY(f.env.messages.messages.isEmpty());
    }

    void load_keepsLinesLongerThanNineCharacters()
    {
        ScheduleFixture f;
        // Lines are trimmed and kept only when longer than nine characters. "123456789" and the
        // seven-character line are dropped; "0123456789" is kept without a format check; the last
        // line needs no CRLF. Load keeps the case as written.
        f.env.writeBytes("KvSched.txt", "  13:00 /A/Src /a/dst  \r\n123456789\r\n  1234567  \r\n\r\n"
                                        "0123456789\r\n06:30 /x /y");
        f.schedule.load();
        QCOMPARE(f.schedule.entryList(), (QStringList{"13:00 /A/Src /a/dst", "0123456789", "06:30 /x /y"}));
    }

    void load_missingFile_leavesScheduleEmpty()
    {
        ScheduleFixture f;
        f.schedule.load();
        QVERIFY(f.schedule.entryList().isEmpty());
        QVERIFY(f.env.messages.messages.isEmpty());
    }

    void remove_selectedRows_removedAndSaved()
    {
        ScheduleFixture f;
        for (const char *entry : {"01:00 /a /b", "02:00 /a /b", "03:00 /a /b", "04:00 /a /b"})
            f.schedule.add(entry);

        // Row numbers refer to the list before removal, so 0 and 2 remove 01:00 and 03:00.
        f.schedule.remove({0, 2});

        QCOMPARE(f.schedule.entryList(), (QStringList{"02:00 /a /b", "04:00 /a /b"}));
        QCOMPARE(f.env.readLines("KvSched.txt"), (QStringList{"02:00 /a /b", "04:00 /a /b"}));
        f.schedule.remove({0, 1});
        // Removing every entry leaves an empty file rather than none.
        QCOMPARE(f.env.readBytes("KvSched.txt"), QByteArray());
    }

    void process_entryForItsMinute_copiedThatMinuteEveryDay()
    {
        ScheduleFixture f;
        f.env.writeBytes("FillFile.txt", "first day");
        const QString entry = "13:00 " + f.env.path("FillFile.txt") + " " + f.env.path("QmData/KvPri6/FillFile.txt");
        f.schedule.add(entry);
        const QString source = entry.toLower().section(' ', 1, 1);
        const QString copied = "QmData/KvPri6/" + entry.toLower().section('/', -1);

        // The minutes on either side copy nothing; only the entry's own minute does.
        f.runAt(QTime(12, 59));
        f.runAt(QTime(13, 1));
        QVERIFY(!QFile::exists(f.env.path(copied)));
        QVERIFY(f.logLines().isEmpty());

        f.runAt(QTime(13, 0));
        QCOMPARE(f.env.readBytes(copied), QByteArray("first day"));
        QCOMPARE(f.logLines(), (QList<LogLine>{{"Schedule", "Sent " + source}}));

        f.env.writeBytes("FillFile.txt", "next day");
        // The same minute on the next day copies again and overwrites the earlier copy.
        f.runAt(QTime(13, 0), 3);
        QCOMPARE(f.env.readBytes(copied), QByteArray("next day"));
        QCOMPARE(f.logLines().size(), 2);
    }

    void process_twoEntriesForOneMinute_bothCopiedInListOrder()
    {
        ScheduleFixture f;
        f.env.writeBytes("one.txt", "one");
        f.env.writeBytes("two.txt", "two");
        // 06:30 "two" is added first, so it is copied and logged first: list order, not name
        // order.
        f.schedule.add("06:30 " + f.env.path("two.txt") + " " + f.env.path("second.txt"));
        f.schedule.add("06:30 " + f.env.path("one.txt") + " " + f.env.path("first.txt"));

        f.runAt(QTime(6, 30));

        QCOMPARE(f.env.readBytes("second.txt"), QByteArray("two"));
        QCOMPARE(f.env.readBytes("first.txt"), QByteArray("one"));
        QCOMPARE(f.logLines(), (QList<LogLine>{f.sentLine("two.txt"), f.sentLine("one.txt")}));
    }

    void process_destinationWithSpaces_copiedToTheWholePath()
    {
        ScheduleFixture f;
        QDir().mkpath(f.env.path("with space"));
        f.env.writeBytes("src.txt", "spaced");
        // The destination is everything after the source up to the trimmed end, so spaces inside
        // the path are kept.
        f.schedule.add("07:15 " + f.env.path("src.txt") + " " + f.env.path("with space/the copy.txt") + "  ");

        f.runAt(QTime(7, 15));

        QCOMPARE(f.env.readBytes("with space/the copy.txt"), QByteArray("spaced"));
    }

    void process_badEntries_eachLoggedAtItsMinuteOthersStillCopied()
    {
        ScheduleFixture f;
        f.env.writeBytes("good.txt", "good");
        const QString good = f.env.path("good.txt");
        const QString missing = f.env.path("missing.txt");
        const QString nowhere = f.env.path("nowhere/copy.txt");
        // One entry has no destination, one a missing source, one a destination directory that
        // does not exist, and one is due at 14:00 and is not tried at 13:00.
        f.env.writeBytes("KvSched.txt", ("garbage line\r\n"
                                         "13:00 " + good + "\r\n"
                                         "13:00 " + missing + " " + f.env.path("a.txt") + "\r\n"
                                         "13:00 " + good + " " + nowhere + "\r\n"
                                         "13:00 " + good + " " + f.env.path("copy.txt") + "\r\n"
                                         "14:00 " + missing + " " + f.env.path("b.txt") + "\r\n").toUtf8());
        f.schedule.load();

        f.runAt(QTime(13, 0));

        QCOMPARE(f.env.readBytes("copy.txt"), QByteArray("good"));
        // Each bad entry is logged under checkSched in list order: the unreadable line as error
        // 13, the entry without destination as error 5 with an empty destination, and the two
        // failed copies as ENOENT with code 2. The good copy still happens and is logged last.
        const QList<LogLine> expected = {
            {"checkSched", "Error # 13, Type mismatch, occurred at reference (unspecified), in Kestrova"
                           " - Source File: e, Destination File: line"},
            {"checkSched", "Error # 5, Invalid procedure call or argument, occurred at reference (unspecified), in "
                           "Kestrova - Source File: " + good + ", Destination File: "},
            {"checkSched", copyFailure(ENOENT, 2, missing, f.env.path("a.txt"))},
            {"checkSched", copyFailure(ENOENT, 2, good, nowhere)},
            {"Schedule", "Sent " + good},
        };
        QCOMPARE(f.logLines(), expected);
    }

    void process_heldSource_copiedWhenReleasedLaterEntriesWait()
    {
        ScheduleFixture f;
        f.env.writeBytes("held.txt", "held");
        f.env.writeBytes("free.txt", "free");
        f.schedule.add("13:00 " + f.env.path("held.txt") + " " + f.env.path("held copy.txt"));
        f.schedule.add("13:00 " + f.env.path("free.txt") + " " + f.env.path("free copy.txt"));
        // The lease keeps the copy from reading held.txt until it is released.
        FileLease lease(f.env.path("held.txt"));
        QVERIFY(lease.held());

        // While the first entry waits, the second is not copied either.
        f.runAt(QTime(13, 0));
        QVERIFY(!QFile::exists(f.env.path("held copy.txt")));
        QVERIFY(!QFile::exists(f.env.path("free copy.txt")));

        // After 250 ms the lease is released; 100 ms more lets the retry copy held.txt and then
        // free.txt, in list order.
        f.env.clock.advance(250);
        lease.release();
        f.env.clock.advance(100);

        QCOMPARE(f.env.readBytes("held copy.txt"), QByteArray("held"));
        QCOMPARE(f.env.readBytes("free copy.txt"), QByteArray("free"));
        QCOMPARE(f.logLines(), (QList<LogLine>{f.sentLine("held.txt"), f.sentLine("free.txt")}));
    }

    void process_sourceHeldThroughout_loggedAfterTheLastAttempt()
    {
        ScheduleFixture f;
        f.env.writeBytes("held.txt", "held");
        const QString source = f.env.path("held.txt").toLower();
        const QString destination = f.env.path("copy.txt").toLower();
        f.schedule.add("13:00 " + source + " " + destination);
        FileLease lease(f.env.path("held.txt"));
        QVERIFY(lease.held());

        f.runAt(QTime(13, 0));
        // No failure is logged after 1900 ms of retries; at 2000 ms the copy gives up and logs
        // EAGAIN with code 32.
        f.env.clock.advance(1900);
        QVERIFY(f.logLines().isEmpty());
        f.env.clock.advance(100);

        QCOMPARE(f.logLines(), (QList<LogLine>{{"checkSched", copyFailure(EAGAIN, 32, source, destination)}}));
        // No retry is left scheduled once the failure is logged.
        QCOMPARE(f.env.clock.pendingCallbacks(), 0);
    }
};

QTEST_GUILESS_MAIN(ScheduleTest)
#include "tst_schedule.moc"
