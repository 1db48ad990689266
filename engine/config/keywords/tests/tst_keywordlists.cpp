/*
 * Tests KeywordLists and CopiesEntry without a GUI. Each test builds its lists over a fresh
 * TestEnvironment program directory. It then checks the entries, the single operator warning
 * recorded in env.messages, the bytes of the list files and, for a failed save, the reported error
 * and its log line. Each data-driven test pairs a _data function, which adds one row per case,
 * with a body that fetches those columns.
 */
#include "common/ActivityLog.h"
#include "engine/config/keywords/CopiesEntry.h"
#include "common/ErrorReport.h"
#include "engine/config/keywords/KeywordLists.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using OperatorMessages::Icon;

namespace {

// These texts must match the dialog texts in KeywordLists.cpp exactly, including the CR LF inside
// the first two.
const QString TooManyWildcards = "You have entered too many wildcard characters. \r\nPlease be more specific.";
const QString TwoCharacters = "A product must contain at least two characters \r\n"
                              "other than numbers or wildcards. Please be more specific.";
const QString TwoPeriods = "A keyword cannot contain two period characters. Try again.";

// Builds the duplicate warning, e.g. ("SAHOUS", "Priority 6") gives: The keyword "SAHOUS" already
// exists on the Priority 6 Tab.
QString duplicateText(const QString &keyword, const QString &tab)
{
    return "The keyword \"" + keyword + "\" already exists on the " + tab + " Tab.";
}

} // namespace

class KeywordListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and uninstalls the log and the error reporting that the
    // unwritable-file test installs, since they point at objects that live only during that test.
    void cleanup()
    {
        ActivityLog::install(nullptr);
        installErrorReporting({});
    }

    void add_checksTheKeyword_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        // An empty stored value marks a refused keyword; title and text then hold the one expected
        // message.
        QTest::addColumn<QString>("stored");   // empty when refused
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        // "AB?" passes the wildcard rule because 1 wildcard + 2 <= 3 characters.
        QTest::newRow("one wildcard in three") << 0 << "AB?" << "AB?" << "" << "";
        QTest::newRow("two wildcards in three") << 0 << "A??" << "" << "Not enough information..." << TooManyWildcards;
        QTest::newRow("wildcards only: wildcard message first") << 4 << "??" << "" << "Not enough information..." << TooManyWildcards;
        QTest::newRow("one letter") << 0 << "A1" << "" << "Not enough information..." << TwoCharacters;
        QTest::newRow("digits only") << 9 << "12345" << "" << "Not enough information..." << TwoCharacters;
        QTest::newRow("one period") << 0 << "A.B" << "A.B" << "" << "";
        QTest::newRow("two periods") << 11 << "KWBC.TXT.ZIP" << "" << "Incorrect format ..." << TwoPeriods;
        QTest::newRow("name and extension") << 10 << "KWBC.TXT" << "KWBC.TXT" << "" << "";
        QTest::newRow("lower case stored upper") << 2 << "zfpsfoca*" << "ZFPSFOCA*" << "" << "";
        // The copies counter starts at 2, so the stored entry carries C=2.
        QTest::newRow("copies entry with the counter") << 12 << "sahous" << "SAHOUS | C=2" << "" << "";
        // Copies entries skip only the duplicate check; the wildcard, letter and period rules
        // still apply to them.
        QTest::newRow("copies entry still checked") << 12 << "S1" << "" << "Not enough information..." << TwoCharacters;
    }
    void add_checksTheKeyword()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestEnvironment env;
        // A new lists object starts with every list empty, so an accepted keyword is the only
        // entry in its list.
        KeywordLists lists(env.programDir());

        // add returns true exactly when it stored a value.
        QCOMPARE(lists.add(list, typed), !stored.isEmpty());

        QCOMPARE(lists.entries(list), stored.isEmpty() ? QStringList() : QStringList{stored});
        if (stored.isEmpty()) {
            // Each refusal gives exactly one message, with the warning icon and a single OK
            // button.
            QCOMPARE(env.messages.messages.size(), 1);
            QCOMPARE(env.messages.messages[0].title, title);
            QCOMPARE(env.messages.messages[0].text, text);
            QCOMPARE(env.messages.messages[0].icon, Icon::Warning);
            QCOMPARE(env.messages.messages[0].buttons, OperatorMessages::Buttons::Ok);
        } else {
            QVERIFY(env.messages.messages.isEmpty());
        }
    }

    void add_duplicate_refusedWithFirstListsTab_data()
    {
        QTest::addColumn<int>("existingList");
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("tab");
        // Each row first adds ZFPSFOCA.TXT to existingList and then types it in lower case into
        // list; the upper-cased keyword matches, and the message names existingList's tab, even
        // when both are the same list.
        QTest::newRow("discard keyword on a priority tab") << 11 << 3 << "Discard";
        QTest::newRow("discard keyword on the compress tab") << 11 << 10 << "Discard";
        QTest::newRow("compress keyword on a priority tab") << 10 << 0 << "Compress";
        QTest::newRow("same list") << 6 << 6 << "Priority 7";
        QTest::newRow("other priority") << 0 << 9 << "Priority 1";
        QTest::newRow("priority keyword on the discard tab") << 9 << 11 << "Priority 10";
    }
    void add_duplicate_refusedWithFirstListsTab()
    {
        QFETCH(int, existingList);
        QFETCH(int, list);
        QFETCH(QString, tab);
        TestEnvironment env;
        KeywordLists lists(env.programDir());
        QVERIFY(lists.add(existingList, "ZFPSFOCA.TXT"));
        const QStringList before = lists.entries(list);

        // The keyword is typed in lower case to show that duplicates are found after upper-casing.
        QVERIFY(!lists.add(list, "zfpsfoca.txt"));

        QCOMPARE(lists.entries(list), before);
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages[0].title, "Duplicate Keyword...");
        QCOMPARE(env.messages.messages[0].text, duplicateText("ZFPSFOCA.TXT", tab));
        QCOMPARE(env.messages.messages[0].icon, Icon::Warning);
    }

    void add_keywordInTwoLists_namesTheLowerNumberedList()
    {
        TestEnvironment env;
        // The keyword is in lists 5 and 11; the search runs upward from list 0, so the message
        // names list 5, shown as Priority 6.
        env.writeBytes("KvList5.txt", "SAHOUS\r\n");
        env.writeBytes("KvList11.txt", "SAHOUS\r\n");
        KeywordLists lists(env.programDir());
        lists.load();
        QVERIFY(!lists.add(2, "SAHOUS"));
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages[0].text, duplicateText("SAHOUS", "Priority 6"));
    }

    void add_copiesList_neverCheckedForDuplicates()
    {
        TestEnvironment env;
        KeywordLists lists(env.programDir());
        // Priority list 0 holds SAHOUS, yet the copies list accepts it twice, and once more after
        // the counter steps from 2 to 3. Priority list 1 accepts SAHOUS* because only exact
        // matches count as duplicates.
        QVERIFY(lists.add(0, "SAHOUS"));
        QVERIFY(lists.add(12, "SAHOUS"));
        QVERIFY(lists.add(12, "SAHOUS"));
        lists.stepCopies(true);
        QVERIFY(lists.add(12, "SAHOUS"));
        QVERIFY(lists.add(1, "SAHOUS*"));
        // Earlier copies entries keep the count they were added with.
        QCOMPARE(lists.entries(12), (QStringList{"SAHOUS | C=2", "SAHOUS | C=2", "SAHOUS | C=3"}));
        QVERIFY(env.messages.messages.isEmpty());
    }

    void stepCopies_wrapsBetweenTwoAndNine_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected");
        // Each row steps once from the start value; left and right name the mouse buttons that
        // step lblCopies up and down.
        QTest::newRow("left at 9") << 9 << true << 2;
        QTest::newRow("right at 2") << 2 << false << 9;
        QTest::newRow("left at 2") << 2 << true << 3;
        QTest::newRow("right at 9") << 9 << false << 8;
    }
    void stepCopies_wrapsBetweenTwoAndNine()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, expected);
        TestEnvironment env;
        KeywordLists lists(env.programDir());
        QCOMPARE(lists.copies(), 2);
        // The start value is reached by stepping up from 2, which works for any start from 2 to 9.
        while (lists.copies() != start)
            lists.stepCopies(true);
        lists.stepCopies(up);
        QCOMPARE(lists.copies(), expected);
        // The new counter value also shows in the next copies entry.
        QVERIFY(lists.add(12, "SAHOUS"));
        QCOMPARE(lists.entries(12), QStringList{"SAHOUS | C=" + QString::number(expected)});
    }

    void load_handEditedFiles_filtersAndUpperCases()
    {
        TestEnvironment env;
        // List 0's file holds padding, a blank line and a whitespace-only line; only the two
        // non-empty trimmed entries remain.
        env.writeBytes("KvList0.txt", "  zfpsfoca.txt \r\n\r\n   \r\nAB?\r\n");
        // LF-only line ends are split the same way as CR LF.
        env.writeBytes("KvList3.txt", "unix line ends\nSECOND\n");
        // Only lines that hold both " |" and "C=" survive in the copies list, and the check runs
        // after upper-casing, so "c=3" counts.
        env.writeBytes("KvList12.txt", "sahous | c=3\r\nNOBAR C=4\r\nNOCOUNT |\r\n  KWBC* | C=2  \r\n");
        KeywordLists lists(env.programDir());

        lists.load();

        QCOMPARE(lists.entries(0), (QStringList{"ZFPSFOCA.TXT", "AB?"}));
        QCOMPARE(lists.entries(3), (QStringList{"UNIX LINE ENDS", "SECOND"}));
        QCOMPARE(lists.entries(12), (QStringList{"SAHOUS | C=3", "KWBC* | C=2"}));
        // A list that has no file loads as empty.
        QCOMPARE(lists.entries(1), QStringList());
    }

    void load_unreadableFile_leavesThatListEmptyAndLoadsTheRest()
    {
        TestEnvironment env;
        // A directory in place of KvList4.txt makes that file unreadable without affecting list 5.
        QDir().mkpath(env.path("KvList4.txt"));
        env.writeBytes("KvList5.txt", "ABC\r\n");
        KeywordLists lists(env.programDir());
        lists.load();
        QCOMPARE(lists.entries(4), QStringList());
        QCOMPARE(lists.entries(5), QStringList{"ABC"});
    }

    void save_writesEveryListWithCrLf()
    {
        TestEnvironment env;
        KeywordLists lists(env.programDir());
        QVERIFY(lists.add(0, "ZFP*"));
        QVERIFY(lists.add(0, "SAHOUS"));
        QVERIFY(lists.add(12, "KWBC*"));
        // KvList7.txt's old content must be replaced by an empty file, because list 7 is empty.
        env.writeBytes("KvList7.txt", "OLD CONTENT\r\n");

        QVERIFY(lists.save());

        QCOMPARE(env.readBytes("KvList0.txt"), QByteArray("ZFP*\r\nSAHOUS\r\n"));
        QCOMPARE(env.readBytes("KvList12.txt"), QByteArray("KWBC* | C=2\r\n"));
        // Every empty list still gets its file, with no bytes in it.
        for (int list = 1; list < 12; ++list) {
            QVERIFY(QFileInfo::exists(env.path("KvList" + QString::number(list) + ".txt")));
            QCOMPARE(env.readBytes("KvList" + QString::number(list) + ".txt"), QByteArray());
        }
        // A new object that loads the saved files gets the same entries back, so save and load
        // round-trip.
        KeywordLists reloaded(env.programDir());
        reloaded.load();
        QCOMPARE(reloaded.entries(0), lists.entries(0));
        QCOMPARE(reloaded.entries(12), lists.entries(12));
    }

    void save_unwritableFile_isReportedAndTheOthersAreSaved()
    {
        TestEnvironment env;
        // An activity log and error reporting are installed so that the failed save shows up in
        // both; cleanup removes them.
        ActivityLog log({env.path("KvLog.txt"), env.path("KvLog.old"), [] { return 100000; }, [] { return false; },
                         &env.errors, nullptr});
        ActivityLog::install(&log);
        installErrorReporting({"Kestrova", [] { return true; }, &env.errors, "help@example.org"});
        // A directory at KvList3.txt's path makes fopen fail for list 3 only.
        QDir().mkpath(env.path("KvList3.txt"));
        KeywordLists lists(env.programDir());
        QVERIFY(lists.add(3, "ABC"));
        QVERIFY(lists.add(4, "DEF"));

        QVERIFY(!lists.save());

        // Lists after the failed one are still written.
        QCOMPARE(env.readBytes("KvList4.txt"), QByteArray("DEF\r\n"));
        QCOMPARE(env.readBytes("KvList12.txt"), QByteArray());
        // One error is shown for the one failed file; it names the routine and ends with the file
        // path.
        QCOMPARE(env.errors.shown.size(), 1);
        QVERIFY(env.errors.shown[0].contains("SaveKeywordLists"));
        QVERIFY(env.errors.shown[0].endsWith(" File Name: " + env.path("KvList3.txt")));
        // The same error also reaches the first line of the activity log.
        QVERIFY(env.readLines("KvLog.txt").constFirst().contains("SaveKeywordLists"));
    }

    void remove_selectedRows_removesOnlyThose_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("left");
        // Rows are indexes into list 8's entries AA, BB, CC and DD.
        QTest::newRow("nothing selected") << QList<int>{} << QStringList{"AA", "BB", "CC", "DD"};
        QTest::newRow("one") << QList<int>{1} << QStringList{"AA", "CC", "DD"};
        // Unsorted rows are still removed correctly: 0, 3 and 2 leave only BB.
        QTest::newRow("several, any order") << QList<int>{0, 3, 2} << QStringList{"BB"};
    }
    void remove_selectedRows_removesOnlyThose()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, left);
        TestEnvironment env;
        KeywordLists lists(env.programDir());
        for (const QString &keyword : QStringList{"AA", "BB", "CC", "DD"})
            QVERIFY(lists.add(8, keyword));
        lists.remove(8, rows);
        QCOMPARE(lists.entries(8), left);
    }

    void copiesEntry_parse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("count");
        QTest::newRow("as added") << "SAHOUS | C=3" << "SAHOUS" << 3;
        QTest::newRow("count 1") << "ABC.TXT | C=1" << "ABC.TXT" << 1;
        // Only the first " |" and the first "C=" count, giving keyword "A" and count 4.
        QTest::newRow("first markers count") << "A | B | C=4 C=7" << "A" << 4;
        // With no "C=" marker the count is 0.
        QTest::newRow("no count") << "ABC |" << "ABC" << 0;
    }
    void copiesEntry_parse()
    {
        QFETCH(QString, entry);
        QFETCH(QString, keyword);
        QFETCH(int, count);
        const CopiesEntry parsed = CopiesEntry::parse(entry);
        QCOMPARE(parsed.keyword, keyword);
        QCOMPARE(parsed.count, count);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, since no widgets are created here.
QTEST_GUILESS_MAIN(KeywordListsTest)
#include "tst_keywordlists.moc"
