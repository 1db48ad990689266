/*
 * Tests IngestScan::CheckForNewFiles, which takes each file from the RxFiles ingest directory and
 * queues, discards or copies it according to keyword lists loaded from KvList<n>.txt. Each test
 * builds an Intake, whose constructor writes the given keyword lines and loads them. The test then
 * places files in RxFiles, calls the scan one or more times and reads back the queue, ingest and
 * rejected directories, the log and shown errors. In the data rows, list n feeds KvPri(n+1) for n
 * from 0 to 10, list 11 discards and list 12 with C=n adds copies; lower-numbered lists are tried
 * first, with the discard list ahead of them all. Further cases cover files held open or owned by
 * another user, entries that are not plain files, archives extracted when unzip is on, and
 * products too large to send.
 */
#include "engine/config/keywords/DefaultKeywordLists.h"
#include "engine/queues/IngestScan.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/queues/tests/QueueFixture.h"
#include "tests/support/WithoutCapabilities.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Owner given to the files of the other-user test; only a root run can assign it.
constexpr uid_t OtherUser = 4242;
// The default product size limit, 32 MiB or 33554432 bytes, the figure that appears in the refusal
// texts below.
constexpr qint64 DefaultSizeLimit = 32 * 1024 * 1024;

// A file of size bytes that takes no room on disk: its blocks are never written.
void putSparse(const QueueFixture &f, const QString &relative, qint64 size)
{
    // Opening WriteOnly creates or empties the file; resize then sets its length without writing
    // any data.
    QFile file(f.data(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// Text expected at the end of the error shown for a file held too long; %1 takes the file's full
// path.
const QString LockedReport = "A file in the ingest directory is locked and cannot be processed. \r\n File Name: %1\r\n"
                             "Correct this problem and restart Kestrova. ";

// Every file below the queue directories KvPri1 to KvPri11, as "KvPri3/ABC.TXT".
QStringList queuedFiles(const QueueFixture &f)
{
    QStringList files;
    // Directories are walked from KvPri1 to KvPri11, so the result is grouped by queue in that
    // order.
    for (int n = 1; n <= 11; ++n) {
        const QString directory = "KvPri" + QString::number(n);
        for (const QString &name : f.filesIn(directory))
            files.append(directory + "/" + name);
    }
    return files;
}

} // namespace

class IngestScanTest : public QObject
{
    Q_OBJECT

private:
    // Lists given as "n=KEYWORD" lines, written to their list files and loaded.
    struct Intake
    {
        // Lines are grouped by their number, so several lines for one list end up in the same file
        // in the order given.
        explicit Intake(const QStringList &keywords = {})
            : lists(f.env.programDir())
            , scan(f.settings.config(), lists)
        {
            QHash<int, QByteArray> files;
            for (const QString &line : keywords)
                files[line.section(u'=', 0, 0).toInt()] += line.section(u'=', 1).toUtf8() + "\r\n";
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                f.env.writeBytes("KvList" + QString::number(it.key()) + ".txt", it.value());
            // Loading must follow the writing; a test that writes list files later has to call
            // load again.
            lists.load();
        }

        // Several calls are needed where work spans passes, such as an archive extracted in one
        // call and its members routed in later ones.
        void run(int calls = 1)
        {
            for (int i = 0; i < calls; ++i)
                scan.CheckForNewFiles();
        }

        // Declaration order matters: f must exist before lists and scan read its program directory
        // and settings, and lists before scan.
        QueueFixture f;
        KeywordLists lists;
        IngestScan scan;
    };

private slots:
    void emptyIngestDirectory_changesNothing()
    {
        Intake intake({"0=*"});
        intake.f.put("RxFiles/ABC.TXT");
        {
            QFile reader(intake.f.data("RxFiles/ABC.TXT"));
            QVERIFY(reader.open(QIODevice::ReadOnly));
            intake.run();
        }
        // The open reader made that first call count one lock failure.
        QCOMPARE(intake.scan.LockFailures(), 1);
        QVERIFY(QFile::remove(intake.f.data("RxFiles/ABC.TXT")));

        intake.run(3);

        // Three calls over an empty directory neither add to nor reset the count, and report
        // nothing.
        QCOMPARE(intake.scan.LockFailures(), 1);
        QCOMPARE(queuedFiles(intake.f), QStringList());
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    void routing_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QStringList>("queued");

        // Routed names are upper-cased, and list 2 sends its files to KvPri3.
        QTest::newRow("lower-case arrival under its upper-case name")
            << QStringList{"2=ABC.TXT"} << "abc.txt" << QStringList{"KvPri3/ABC.TXT"};
        QTest::newRow("priority 2 before priority 6")
            << QStringList{"5=ZFP*", "1=*.TXT"} << "ZFPSFOCA.TXT" << QStringList{"KvPri2/ZFPSFOCA.TXT"};
        // Lists are tried by number, not by line: list 0 takes AB before list 3 is reached,
        // although list 3's lines come first.
        QTest::newRow("first list wins, not the first entry")
            << QStringList{"3=A*", "3=*B", "0=*B"} << "AB" << QStringList{"KvPri1/AB"};
        // List 10 comes after list 9, so it wins only when no lower list matches, as in the next
        // row, where it sends to KvPri11.
        QTest::newRow("compress list last")
            << QStringList{"10=ZFP*", "9=*.TXT"} << "ZFPSFOCA.TXT" << QStringList{"KvPri10/ZFPSFOCA.TXT"};
        QTest::newRow("compress list alone") << QStringList{"10=ZFP*"} << "ZFPSFOCA.TXT" << QStringList{"KvPri11/ZFPSFOCA.TXT"};
        // List 11 is checked before list 0, so ZFPSFOCA.TXT is dropped although list 0 names it;
        // the list 12 line only adds copies.
        QTest::newRow("discard before everything")
            << QStringList{"0=ZFP*", "11=*.TXT", "12=ZFP* | C=3"} << "ZFPSFOCA.TXT" << QStringList{};
        QTest::newRow("no match is dropped") << QStringList{"0=SAHOUS"} << "ZFPSFOCA.TXT" << QStringList{};
        // Matching uses the name without its copy number, but the queued file keeps the full
        // ABC.TXT.1.
        QTest::newRow("copy number stripped for matching")
            << QStringList{"4=ABC.TXT"} << "ABC.TXT.1" << QStringList{"KvPri5/ABC.TXT.1"};
        QTest::newRow("copy number stripped for discard")
            << QStringList{"4=ABC.TXT", "11=ABC.TXT"} << "ABC.TXT.1" << QStringList{};
        // With unzip off, an archive is routed like any other product.
        QTest::newRow("zip archive routed while unzip is off")
            << QStringList{"3=DATA.ZIP"} << "DATA.ZIP" << QStringList{"KvPri4/DATA.ZIP"};
        QTest::newRow("blanks in the name") << QStringList{"0=MY FILE*"} << "my file.txt" << QStringList{"KvPri1/MY FILE.TXT"};
        // Upper-casing also covers letters outside ASCII.
        QTest::newRow("non-ASCII name")
            << QStringList{QString::fromUtf8("0=É*")} << QString::fromUtf8("été.txt") << QStringList{QString::fromUtf8("KvPri1/ÉTÉ.TXT")};
    }
    void routing()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, arrives);
        QFETCH(QStringList, queued);
        Intake intake(keywords);
        intake.f.put("RxFiles/" + arrives, "the product");

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(queuedFiles(intake.f), queued);
        for (const QString &file : queued)
            QCOMPARE(intake.f.bytes(file), QByteArray("the product"));
        QVERIFY(intake.f.env.errors.shown.isEmpty());
        QCOMPARE(intake.scan.LockFailures(), 0);
    }

    // A product that no list takes is lost: the log names each one once, and only those.
    void routing_noListTakesIt_isLoggedOnceByName()
    {
        Intake intake({"0=SAHOUS", "11=JUNK*"});
        intake.f.put("RxFiles/zfpsfoca.txt");
        intake.f.put("RxFiles/JUNK.TXT");
        intake.f.put("RxFiles/SAHOUS");

        intake.run(6);

        // Over six calls the unmatched file yields a single line under its upper-cased name, while
        // JUNK.TXT, removed by the discard list, yields none.
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/SAHOUS"});
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"), QStringList{"Deleted ZFPSFOCA.TXT: no keyword list takes it"});
    }

    void defaultLists_routeEveryProduct_data()
    {
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QString>("queued");
        QTest::newRow("tornado warning") << "TORNYCNY.TXT" << "KvPri1/TORNYCNY.TXT";
        QTest::newRow("watch") << "WOUNYCNY.TXT" << "KvPri2/WOUNYCNY.TXT";
        QTest::newRow("zone forecast") << "ZFPSFOCA.TXT" << "KvPri5/ZFPSFOCA.TXT";
        // A name that no default pattern matches still ends up in KvPri10.
        QTest::newRow("unknown name") << "XQZ123.BIN" << "KvPri10/XQZ123.BIN";
    }
    void defaultLists_routeEveryProduct()
    {
        QFETCH(QString, arrives);
        QFETCH(QString, queued);
        Intake intake;
        // writeWhereNone writes the default list files where none exist; they are loaded again
        // because the Intake loaded before they were there.
        QVERIFY(DefaultKeywordLists::writeWhereNone(intake.lists));
        intake.lists.load();
        intake.f.put("RxFiles/" + arrives);

        intake.run();

        QCOMPARE(queuedFiles(intake.f), QStringList{queued});
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"), QStringList());
    }

    void routing_nameTakenInDestination_getsCopyNumber_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QString>("landsAs");
        // The arrival lands under the first free copy number and the earlier files stay, so the
        // queue grows by exactly one.
        QTest::newRow("ABC.TXT") << QStringList{"ABC.TXT"} << "ABC.TXT" << "ABC.TXT.1";
        QTest::newRow("ABC.TXT and ABC.TXT.1") << QStringList{"ABC.TXT", "ABC.TXT.1"} << "ABC.TXT" << "ABC.TXT.2";
        // As with FileNames::freeName, the last part is replaced: A.B.C lands as A.B.1.
        QTest::newRow("A.B.C") << QStringList{"A.B.C"} << "A.B.C" << "A.B.1";
    }
    void routing_nameTakenInDestination_getsCopyNumber()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, arrives);
        QFETCH(QString, landsAs);
        Intake intake({"6=A*"});
        for (const QString &name : present)
            intake.f.put("KvPri7/" + name, "earlier");
        intake.f.put("RxFiles/" + arrives, "newer");

        intake.run();

        QCOMPARE(intake.f.bytes("KvPri7/" + landsAs), QByteArray("newer"));
        QCOMPARE(intake.f.filesIn("KvPri7").size(), present.size() + 1);
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
    }

    void routing_longestNameTwice_keepsBothWithinTheNameLength()
    {
        Intake intake({"0=L*"});
        // A 255-byte name already waits in KvPri1, so the arrival must be queued under a shortened
        // copy name rather than fail.
        const QString longest = QString(251, u'L') + ".TXT";
        intake.f.put("KvPri1/" + longest, "earlier");
        intake.f.put("RxFiles/" + longest, "newer");

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        const QStringList queued = intake.f.filesIn("KvPri1");
        QCOMPARE(queued.size(), 2);
        QVERIFY(queued.contains(longest));
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    void routing_emptyFile_isRoutedLikeAnyOther()
    {
        Intake intake({"1=*"});
        intake.f.put("RxFiles/EMPTY.TXT", {});
        intake.run();
        // An empty file is routed at the first call and stays empty.
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri2/EMPTY.TXT"});
        QCOMPARE(QFileInfo(intake.f.data("KvPri2/EMPTY.TXT")).size(), 0);
    }

    void routing_nameThatIsNotText_isTakenAsListed()
    {
        Intake intake({"0=ABC*"});
        // The name is built as raw bytes and created with POSIX open, so the file system holds a
        // byte that does not decode as UTF-8.
        const QByteArray listed = QFile::encodeName(intake.f.data("RxFiles/")) + "abc\xff.txt";
        const int fd = ::open(listed.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "raw", 3), 3);
        ::close(fd);

        intake.run();

        // The raw name must be gone from RxFiles and one file starting with ABC queued; its exact
        // name is not checked.
        QVERIFY(::access(listed.constData(), F_OK) != 0);
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(intake.f.filesIn("KvPri1").size(), 1);
        QVERIFY(intake.f.filesIn("KvPri1").constFirst().startsWith("ABC"));
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    void folderLinkAndHiddenFile_areLeftAloneAndDoNotBlock()
    {
        Intake intake({"0=*"});
        QDir().mkpath(intake.f.data("RxFiles/FOLDER"));
        intake.f.env.writeBytes("secret.txt", "not for broadcast");
        // LINK.TXT points at a file outside the ingest directory; it must not be routed, so that
        // file never reaches a queue.
        QVERIFY(QFile::link(intake.f.env.path("secret.txt"), intake.f.data("RxFiles/LINK.TXT")));
        intake.f.put("RxFiles/.PARTIAL.TXT");
        intake.f.put("RxFiles/ZFP.TXT");

        intake.run(3);

        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/ZFP.TXT"});
        // The folder, the link and the hidden file stay in RxFiles through three calls and count
        // no lock failure.
        QCOMPARE(intake.f.filesIn("RxFiles"), (QStringList{".PARTIAL.TXT", "FOLDER", "LINK.TXT"}));
        QVERIFY(intake.f.env.errors.shown.isEmpty());
        QCOMPARE(intake.scan.LockFailures(), 0);
    }

    void copies_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QStringList>("copiesMade");

        // The count includes the original: C=3 makes ABC.TXT.1 and ABC.TXT.2, left in RxFiles for
        // later calls, while C=1 makes none.
        QTest::newRow("count 3") << QStringList{"12=ABC.TXT | C=3"} << "ABC.TXT" << QStringList{"ABC.TXT.1", "ABC.TXT.2"};
        QTest::newRow("count 1") << QStringList{"12=ABC.TXT | C=1"} << "ABC.TXT" << QStringList{};
        // A name that already carries a copy number is not copied again, even when the keyword
        // matches it.
        QTest::newRow("a copy is not copied again") << QStringList{"12=ABC* | C=3"} << "ABC.TXT.1" << QStringList{};
        QTest::newRow("keyword matches the unstripped name")
            << QStringList{"12=ABC.TXT | C=3"} << "ABC.TXT.1" << QStringList{};
        // When two copy lines match, the larger count is used.
        QTest::newRow("larger count decides")
            << QStringList{"12=ABC* | C=2", "12=ABC.TXT | C=3"} << "ABC.TXT" << QStringList{"ABC.TXT.1", "ABC.TXT.2"};
        // Copies are named after the upper-cased name.
        QTest::newRow("copies of a lower-case arrival")
            << QStringList{"12=ABC.TXT | C=2"} << "abc.txt" << QStringList{"ABC.TXT.1"};
    }
    void copies()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, arrives);
        QFETCH(QStringList, copiesMade);
        // 0=ABC.TXT is added so the original, and later its copies, are routed to KvPri1.
        Intake intake(keywords + QStringList{"0=ABC.TXT"});
        intake.f.put("RxFiles/" + arrives, "copied product");

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), copiesMade);
        for (const QString &copy : copiesMade)
            QCOMPARE(intake.f.bytes("RxFiles/" + copy), QByteArray("copied product"));
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/" + arrives.toUpper()});
    }

    void copies_wildcardKeyword_stopsAfterOneRound()
    {
        Intake intake({"12=ABC* | C=3", "0=ABC.TXT"});
        intake.f.put("RxFiles/ABC.TXT", "product");

        // Over ten calls the copies are routed and never copied again, leaving exactly the
        // original and its two copies in KvPri1.
        intake.run(10);

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(intake.f.filesIn("KvPri1"), (QStringList{"ABC.TXT", "ABC.TXT.1", "ABC.TXT.2"}));
    }

    void lockedFile_isLeftAloneAndReportedOnThe41stCall()
    {
        Intake intake({"0=*"});
        intake.f.put("RxFiles/abc.txt", "being written");
        QFile writer(intake.f.data("RxFiles/abc.txt"));
        // The open writer keeps every call from taking the file.
        QVERIFY(writer.open(QIODevice::Append));

        // Forty failed calls show no error yet; the count rises by one per call.
        intake.run(40);
        QCOMPARE(intake.scan.LockFailures(), 40);
        QVERIFY(intake.f.env.errors.shown.isEmpty());
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList{"abc.txt"});

        // The 41st call shows the error once, resets the count to 0 and writes a CheckForNewFiles
        // log line.
        intake.run();
        QCOMPARE(intake.scan.LockFailures(), 0);
        QCOMPARE(intake.f.env.errors.shown.size(), 1);
        QVERIFY(intake.f.env.errors.shown[0].endsWith(LockedReport.arg(intake.f.data("RxFiles/abc.txt"))));
        QVERIFY(intake.f.logLines().constFirst().contains("CheckForNewFiles"));

        // Forty more failures show no second error.
        intake.run(40);
        QCOMPARE(intake.f.env.errors.shown.size(), 1);

        // Once the writer closes, the next call routes the file under its upper-cased name and the
        // count stays at 0.
        writer.close();
        intake.run();
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/ABC.TXT"});
        QCOMPARE(intake.scan.LockFailures(), 0);
    }

    // Every file of another user refuses the lease; such a file is taken once its size and
    // times have stayed the same for a second, and a file the engine can test goes at once.
    void fileOfAnotherUser_isRoutedOnceItStopsChanging()
    {
        // Giving a file to another user with chown needs root.
        if (::geteuid() != 0)
            QSKIP("giving a file another owner needs root");
        Intake intake({"0=*"});
        for (const QString &name : QStringList{"FOREIGN1.TXT", "FOREIGN2.TXT"}) {
            intake.f.put("RxFiles/" + name, "written by the ingest program's own account");
            QCOMPARE(::chown(QFile::encodeName(intake.f.data("RxFiles/" + name)).constData(), OtherUser, OtherUser), 0);
        }
        intake.f.put("RxFiles/OWN.TXT", "written by the engine's account");
        // Without CAP_LEASE the engine cannot lease the foreign files, so it must judge them by
        // size and times instead.
        const WithoutCapabilities noLeaseRight({CAP_LEASE});
        if (!noLeaseRight.active())
            QSKIP("this run cannot give up the right to lease files of other users");

        // OWN.TXT goes on the first call; the foreign files, first seen now, must wait.
        intake.run(3);
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/OWN.TXT"});

        // At 500 ms FOREIGN1.TXT grows, which restarts its one-second wait, so nothing more is
        // taken.
        intake.f.env.clock.advance(500);
        QFile writer(intake.f.data("RxFiles/FOREIGN1.TXT"));
        QVERIFY(writer.open(QIODevice::Append));
        writer.write(", and a little more");
        writer.close();
        intake.run();
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/OWN.TXT"});

        // At 1000 ms FOREIGN2.TXT has been unchanged for a second and is taken; FOREIGN1.TXT
        // changed at 500 ms and still has 500 ms to go.
        intake.f.env.clock.advance(500);
        intake.run(2);
        QCOMPARE(queuedFiles(intake.f), (QStringList{"KvPri1/FOREIGN2.TXT", "KvPri1/OWN.TXT"}));

        // At 1500 ms FOREIGN1.TXT has also been unchanged for a second and is taken with its
        // appended text.
        intake.f.env.clock.advance(500);
        intake.run();
        QCOMPARE(queuedFiles(intake.f), (QStringList{"KvPri1/FOREIGN1.TXT", "KvPri1/FOREIGN2.TXT", "KvPri1/OWN.TXT"}));
        QCOMPARE(intake.f.bytes("KvPri1/FOREIGN1.TXT"),
                 QByteArray("written by the ingest program's own account, and a little more"));
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    // The held file is the first the directory lists, so that it would hold back the rest.
    void heldFile_doesNotHoldBackTheFilesListedAfterIt()
    {
        Intake intake({"0=*"});
        for (const QString &name : QStringList{"AAA.TXT", "BBB.TXT", "CCC.TXT", "DDD.TXT"})
            intake.f.put("RxFiles/" + name);
        // firstListed follows the directory's own order, so the held file is the one the scan
        // meets first.
        const QString held = intake.f.firstListed("RxFiles");
        QFile writer(intake.f.data("RxFiles/" + held));
        QVERIFY(writer.open(QIODevice::Append));

        intake.run(3);

        // The other three are routed while the held one stays behind.
        QCOMPARE(queuedFiles(intake.f).size(), 3);
        QVERIFY(!queuedFiles(intake.f).contains("KvPri1/" + held));
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList{held});
        QVERIFY(intake.f.env.errors.shown.isEmpty());

        // Three calls plus 38 make 41, the call on which the held file is reported.
        intake.run(38);
        QCOMPARE(intake.f.env.errors.shown.size(), 1);
        QVERIFY(intake.f.env.errors.shown[0].endsWith(LockedReport.arg(intake.f.data("RxFiles/" + held))));
    }

    // Noted once each after they have stayed a minute; hidden files that writers rename into
    // place a moment later never reach the log.
    void entriesThatAreNoProductFiles_areLoggedOnceEach()
    {
        Intake intake({"0=*"});
        QDir().mkpath(intake.f.data("RxFiles/FOLDER"));
        // elsewhere.txt is never created, so the link dangles; it is still reported as a link.
        QVERIFY(QFile::link(intake.f.env.path("elsewhere.txt"), intake.f.data("RxFiles/LINK.TXT")));
        QCOMPARE(::mkfifo(QFile::encodeName(intake.f.data("RxFiles/PIPE")).constData(), 0644), 0);
        intake.f.put("RxFiles/.PARTIAL.TXT");
        intake.f.put("RxFiles/.RENAMED.TXT");

        intake.run();
        // Renamed after the first call and well inside a minute, so it is routed as RENAMED.TXT
        // and does not reach the log.
        QVERIFY(QFile::rename(intake.f.data("RxFiles/.RENAMED.TXT"), intake.f.data("RxFiles/RENAMED.TXT")));
        intake.run(2);
        // At 59 s no entry has stayed a full minute, so nothing is logged yet.
        intake.f.env.clock.advance(59000);
        intake.run();
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"), QStringList());

        // At 60 s each of the four entries is logged; 120 s and three calls more bring no repeat.
        intake.f.env.clock.advance(1000);
        intake.run(3);
        intake.f.env.clock.advance(120000);
        intake.run(3);

        QStringList lines = intake.f.logFrom("CheckForNewFiles");
        // Sorted because the order in which the lines are written is not part of the check.
        lines.sort();
        QCOMPARE(lines, (QStringList{"Left alone in the ingest directory: .PARTIAL.TXT, a hidden file, not a product file",
                                     "Left alone in the ingest directory: FOLDER, a folder, not a product file",
                                     "Left alone in the ingest directory: LINK.TXT, a link, not a product file",
                                     "Left alone in the ingest directory: PIPE, a pipe, not a product file"}));
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/RENAMED.TXT"});
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    void controlCharactersInAName_areReplacedInTheLogOnly()
    {
        Intake intake({"0=*"});
        // Tab, CR and LF stay in the queued name; only the log replaces them, so the newline in
        // the folder name shows there as an underscore.
        const QString name = "A\tB\r\nC.TXT";
        intake.f.put("RxFiles/" + name, "product");
        QDir().mkpath(intake.f.data("RxFiles/NEW\nFOLDER"));

        intake.run();
        // The folder must stay a minute before it is logged.
        intake.f.env.clock.advance(60000);
        intake.run();

        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/" + name});
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"),
                 QStringList{"Left alone in the ingest directory: NEW_FOLDER, a folder, not a product file"});
    }

    void copyFailure_isReportedAtOnceAndTheFileStays()
    {
        Intake intake({"2=*"});
        // Removing KvPri3 makes the copy into the queue fail with code 2.
        QDir(intake.f.data("KvPri3")).removeRecursively();
        intake.f.put("RxFiles/ABC.TXT");

        intake.run();

        // The copy failure counts as a lock failure, is shown at once with the file's full path,
        // and leaves the file in RxFiles.
        QCOMPARE(intake.scan.LockFailures(), 1);
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList{"ABC.TXT"});
        QCOMPARE(intake.f.env.errors.shown.size(), 1);
        QVERIFY(intake.f.env.errors.shown[0].contains("Copy File Failed: dll error - 2 "));
        QVERIFY(intake.f.env.errors.shown[0].endsWith(" File Name: " + intake.f.data("RxFiles/ABC.TXT")));

        // Once the directory exists again, the next call routes the file and resets the count.
        QDir().mkpath(intake.f.data("KvPri3"));
        intake.run();
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri3/ABC.TXT"});
        QCOMPARE(intake.scan.LockFailures(), 0);
    }

    void unzipOn_archiveIsExtractedAndDeleted_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("ZIP") << "DATA.ZIP";
        // The extension is matched regardless of case, and .ZIS archives are extracted as well.
        QTest::newRow("lower-case zis") << "data.zis";
    }
    void unzipOn_archiveIsExtractedAndDeleted()
    {
        QFETCH(QString, archive);
        Intake intake({"0=*.TXT"});
        intake.f.setUnzip(true);
        QVERIFY(writeZip(intake.f.data("RxFiles/" + archive), {{"ZFPSFOCA.TXT", "forecast"}, {"sahous.txt", "outlook"}}));

        intake.run();
        // The first call only extracts: the archive is gone and the members wait in RxFiles under
        // their own case.
        QCOMPARE(intake.f.filesIn("RxFiles"), (QStringList{"ZFPSFOCA.TXT", "sahous.txt"}));
        QCOMPARE(queuedFiles(intake.f), QStringList());

        // Two further calls route both members, upper-cased, to KvPri1.
        intake.run(2);
        QCOMPARE(queuedFiles(intake.f), (QStringList{"KvPri1/SAHOUS.TXT", "KvPri1/ZFPSFOCA.TXT"}));
        QCOMPARE(intake.f.bytes("KvPri1/ZFPSFOCA.TXT"), QByteArray("forecast"));
    }

    void unzipOn_archiveThatCannotBeRead_isLoggedAndKeptInTheRejectedFolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not an archive") << QByteArray("not an archive");
        QTest::newRow("cut short") << QByteArray("PK\x03\x04\x14\x00\x00\x00");
    }
    void unzipOn_archiveThatCannotBeRead_isLoggedAndKeptInTheRejectedFolder()
    {
        QFETCH(QByteArray, content);
        Intake intake({"0=*"});
        intake.f.setUnzip(true);
        intake.f.put("RxFiles/BAD.ZIP", content);

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(queuedFiles(intake.f), QStringList());
        QVERIFY(intake.f.env.errors.shown.isEmpty());
        // The refused archive is kept byte for byte in KvRejected, logged once, and shows no
        // error.
        QCOMPARE(intake.f.bytes("KvRejected/BAD.ZIP"), content);
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"),
                 QStringList{"Refused archive BAD.ZIP: it cannot be read (Not a zip archive); set aside as KvRejected/BAD.ZIP"});
    }

    void unzipOn_truncatedArchive_isLoggedAndKeptInTheRejectedFolder()
    {
        Intake intake({"0=*"});
        intake.f.setUnzip(true);
        QVERIFY(writeZip(intake.f.env.path("WHOLE.ZIP"), {{"ZFP.TXT", QByteArray(3000, 'z')}, {"SAH.TXT", "outlook"}}));
        const QByteArray whole = intake.f.env.readBytes("WHOLE.ZIP");
        // Half of a valid archive must be refused with one log line; the reason in brackets is not
        // checked.
        intake.f.put("RxFiles/CUT.ZIP", whole.left(whole.size() / 2));

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(intake.f.filesIn("KvRejected"), QStringList{"CUT.ZIP"});
        const QStringList lines = intake.f.logFrom("CheckForNewFiles");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("Refused archive CUT.ZIP: it cannot be read ("));
    }

    void unzipOn_damagedMember_othersComeOutAndTheArchiveIsKept()
    {
        Intake intake({"0=*.TXT"});
        intake.f.setUnzip(true);
        QVERIFY(writeZip(intake.f.data("RxFiles/DATA.ZIP"), {{"FIRST.TXT", "first"},
                                                              {"DAMAGED.TXT", QByteArray(5000, 'A')},
                                                              {"LAST.TXT", "last"}}));
        // damageMember corrupts only DAMAGED.TXT inside the archive, leaving the other members
        // readable.
        damageMember(intake.f.env, "QmData/RxFiles/DATA.ZIP", "DAMAGED.TXT");

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), (QStringList{"FIRST.TXT", "LAST.TXT"}));
        QCOMPARE(intake.f.filesIn("KvRejected"), QStringList{"DATA.ZIP"});
        const QStringList lines = intake.f.logFrom("CheckForNewFiles");
        // One line for the damaged member, then one for the kept archive.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("Damaged member of archive DATA.ZIP, not extracted: DAMAGED.TXT: "));
        QCOMPARE(lines[1], "Kept damaged archive DATA.ZIP: 1 member(s) could not be read; set aside as KvRejected/DATA.ZIP");
        QVERIFY(intake.f.env.errors.shown.isEmpty());

        // The extracted members are routed on later calls like any arrival.
        intake.run(2);
        QCOMPARE(queuedFiles(intake.f), (QStringList{"KvPri1/FIRST.TXT", "KvPri1/LAST.TXT"}));
    }

    // The intake runs on a 125 ms timer while a 20 ms timer notes how late it fires. The
    // bomb understates its size, so that only the inflating itself can stop it: the
    // extraction must stop at the limit instead of inflating the whole member first.
    void unzipOn_zipBomb_isStoppedAtTheSizeLimitWithoutStallingTheThread()
    {
        Intake intake({"0=*"});
        intake.f.setUnzip(true);
        QVERIFY(writeZip(intake.f.data("RxFiles/BOMB.ZIP"),
                         {{"NOTE.TXT", "read me"}, {"ZEROS.BIN", QByteArray(DefaultSizeLimit + 16 * 1024 * 1024, '\0')}}));
        understateSize(intake.f.env, "QmData/RxFiles/BOMB.ZIP", "ZEROS.BIN", 1000);
        QVERIFY(QFileInfo(intake.f.data("RxFiles/BOMB.ZIP")).size() < 1024 * 1024);

        qint64 latestMs = 0;
        QElapsedTimer sinceProbe;
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Each firing records how far past its 20 ms interval it came; the largest lateness is
            // kept.
            latestMs = std::max(latestMs, sinceProbe.restart() - 20);
        });
        QTimer tick;
        tick.setInterval(125);
        QEventLoop loop;
        int ticks = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            intake.run();
            // Four ticks of 125 ms give the scan four calls, enough to extract, refuse the archive
            // and route NOTE.TXT.
            if (++ticks == 4)
                loop.quit();
        });
        sinceProbe.start();
        probe.start();
        tick.start();
        loop.exec();

        // Lateness of a second or more means the scan held the event loop that long.
        QVERIFY2(latestMs < 1000, qPrintable(QString::number(latestMs) + " ms late"));
        QCOMPARE(intake.f.filesIn("KvRejected"), QStringList{"BOMB.ZIP"});
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"),
                 QStringList{"Refused archive BOMB.ZIP: extraction stopped at member ZEROS.BIN, past the product "
                             "size limit of 33554432 bytes; set aside as KvRejected/BOMB.ZIP"});
        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/NOTE.TXT"});
    }

    void productTooLargeToSend_isRefusedIntoTheRejectedFolder_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal");
        // One byte past the 33554432-byte default is refused.
        QTest::newRow("past the size limit") << QString() << DefaultSizeLimit + 1
                                             << "Refused BIG.DAT: 33554433 bytes, larger than the product size limit "
                                                "of 33554432 bytes; set aside as KvRejected/BIG.DAT";
        // With the size limit raised to 200000000 the block count decides: 99999 x 1024 + 1 =
        // 102398977 bytes needs 100000 blocks of 1024 bytes, one too many.
        QTest::newRow("more blocks than the header counts")
            << "200000000" << qint64(99999) * 1024 + 1
            << "Refused BIG.DAT: 102398977 bytes in 100000 blocks, more than the 99999 blocks a packet header can "
               "count; set aside as KvRejected/BIG.DAT";
        // Exactly 99999 x 1024 = 102398976 bytes fits the header count and is queued.
        QTest::newRow("the most blocks the header counts") << "200000000" << qint64(99999) * 1024 << QString();
        QTest::newRow("at the size limit") << QString() << DefaultSizeLimit << QString();
    }
    void productTooLargeToSend_isRefusedIntoTheRejectedFolder()
    {
        QFETCH(QString, limit);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        Intake intake({"0=*"});
        // An empty limit leaves the default in place.
        if (!limit.isEmpty())
            intake.f.setStartupValue(Setting::MaxProductSize, limit);
        putSparse(intake.f, "RxFiles/BIG.DAT", size);

        intake.run();

        QCOMPARE(intake.f.filesIn("RxFiles"), QStringList());
        if (refusal.isEmpty()) {
            QCOMPARE(queuedFiles(intake.f), QStringList{"KvPri1/BIG.DAT"});
            QCOMPARE(intake.f.logFrom("CheckForNewFiles"), QStringList());
            return;
        }
        QCOMPARE(queuedFiles(intake.f), QStringList());
        QCOMPARE(intake.f.filesIn("KvRejected"), QStringList{"BIG.DAT"});
        // The rejected file keeps its full size.
        QCOMPARE(QFileInfo(intake.f.data("KvRejected/BIG.DAT")).size(), size);
        QCOMPARE(intake.f.logFrom("CheckForNewFiles"), QStringList{refusal});
        QVERIFY(intake.f.env.errors.shown.isEmpty());
    }

    void unzipOn_memberNamedOutsideTheIngestDirectory_landsInside()
    {
        // No keyword lists are written, and this single call only extracts, so nothing is queued.
        Intake intake;
        intake.f.setUnzip(true);
        QVERIFY(writeZip(intake.f.data("RxFiles/EVIL.ZIP"),
                         {{"../../ESCAPE.TXT", "payload"}, {"../KvPri1/INJECTED.TXT", "payload"}}));

        intake.run();

        // Both members land in RxFiles under the last part of their names, and nothing is written
        // above it.
        QCOMPARE(intake.f.filesIn("RxFiles"), (QStringList{"ESCAPE.TXT", "INJECTED.TXT"}));
        QVERIFY(!QFileInfo::exists(intake.f.env.path("ESCAPE.TXT")));
        QVERIFY(!QFileInfo::exists(intake.f.data("ESCAPE.TXT")));
        QCOMPARE(queuedFiles(intake.f), QStringList());
    }
};

QTEST_GUILESS_MAIN(IngestScanTest)
#include "tst_ingestscan.moc"
