/*
 * Tests ZipArchive. open returns 0 for a readable archive and nonzero otherwise, and extractTo
 * writes members into a target directory under a size limit. The tests show that member names are
 * cut to their last component, that folders, links and dot names are skipped, and that existing
 * files and links are never overwritten: the member gets a ".1" name instead. Damaged members are
 * reported by name while the rest come out, extraction stops at the member that would pass the
 * limit, and an unwritable target throws RunTimeError. init and cleanup give each test function a
 * fresh TestEnvironment with an empty "in" directory, and writeZip, damageMember and
 * understateSize build and alter the archives read.
 */
#include "engine/queues/tests/QueueFixture.h"
#include "common/RunTimeError.h"
#include "engine/queues/ZipArchive.h"

#include <QTest>

#include <limits>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// A limit no archive in these tests can reach, so only the limit tests stop early.
constexpr qint64 Unlimited = std::numeric_limits<qint64>::max();

} // namespace

class ZipArchiveTest : public QObject
{
    Q_OBJECT

private:
    // The trailing slash and the byte encoding match what extractTo takes as its target path.
    QByteArray target(const TestEnvironment &env) { return QFile::encodeName(env.path("in/")); }

    QStringList extracted(const TestEnvironment &env)
    {
        // Hidden and system entries are listed too, so a stray dot file or link would show up.
        // Sorting by name makes the comparisons independent of member order.
        return QDir(env.path("in")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    }

private slots:
    // QtTest runs init before and cleanup after each test function, so no test sees files from
    // another.
    void init() { m_env = std::make_unique<TestEnvironment>(); QDir().mkpath(m_env->path("in")); }
    void cleanup() { m_env.reset(); }

    void extract_plainMembers_landInTheDirectory()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFPSFOCA.TXT", "forecast"}, {"EMPTY.TXT", ""}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(extracted(*m_env), (QStringList{"EMPTY.TXT", "ZFPSFOCA.TXT"}));
        QCOMPARE(m_env->readBytes("in/ZFPSFOCA.TXT"), QByteArray("forecast"));
    }

    void extract_namesLeadingElsewhere_stayInside_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("landsAs");
        // Every row lands as its last name component, whatever folders, parent steps or separators
        // come before it.
        QTest::newRow("parent folder") << QByteArray("../ESCAPE.TXT") << "ESCAPE.TXT";
        QTest::newRow("deep parent folders") << QByteArray("a/../../../ESCAPE.TXT") << "ESCAPE.TXT";
        QTest::newRow("absolute path") << QByteArray("/tmp/ESCAPE.TXT") << "ESCAPE.TXT";
        QTest::newRow("windows folders") << QByteArray("..\\..\\ESCAPE.TXT") << "ESCAPE.TXT";
        QTest::newRow("subfolder flattened") << QByteArray("products/today/ZFP.TXT") << "ZFP.TXT";
    }
    void extract_namesLeadingElsewhere_stayInside()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, landsAs);
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{member, "payload"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(extracted(*m_env), QStringList{landsAs});
        // Nothing may land next to "in", in the absolute location, or as a subfolder made from the
        // member's path.
        QVERIFY(!QFileInfo::exists(m_env->path("ESCAPE.TXT")));
        QVERIFY(!QFileInfo::exists("/tmp/ESCAPE.TXT"));
        QVERIFY(!QFileInfo::exists(m_env->path("in/products")));
    }

    void extract_foldersLinksAndDotNames_areSkipped()
    {
        // The modes carry the Unix file type bits: 040755 is a directory and 0120777 a symbolic
        // link whose stored content is its target. With ".." these are the three entries expected
        // to be skipped.
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"folder/", "", 040755},
                                                 {"LINK.TXT", "/etc/passwd", 0120777},
                                                 {"..", "x"},
                                                 {"KEEP.TXT", "kept"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(extracted(*m_env), QStringList{"KEEP.TXT"});
    }

    void extract_nameAlreadyTaken_getsCopyNumberAndLinkIsNotFollowed()
    {
        m_env->writeBytes("in/ZFP.TXT", "waiting product");
        m_env->writeBytes("outside.txt", "untouched");
        // A link inside "in" under a member's name: writing through it would change outside.txt.
        QVERIFY(QFile::link(m_env->path("outside.txt"), m_env->path("in/ABC.TXT")));
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFP.TXT", "from archive"}, {"ABC.TXT", "abc"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(m_env->readBytes("in/ZFP.TXT"), QByteArray("waiting product"));
        QCOMPARE(m_env->readBytes("in/ZFP.TXT.1"), QByteArray("from archive"));
        QCOMPARE(m_env->readBytes("in/ABC.TXT.1"), QByteArray("abc"));
        QCOMPARE(m_env->readBytes("outside.txt"), QByteArray("untouched"));
    }

    void open_notAnArchive_returnsError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a zip archive at all");
        // Bytes that begin like an archive but end early.
        QTest::newRow("cut short") << QByteArray("PK\x03\x04\x14\x00\x00\x00");
    }
    void open_notAnArchive_returnsError()
    {
        QFETCH(QByteArray, content);
        m_env->writeBytes("BAD.ZIP", content);
        ZipArchive archive;
        QVERIFY(archive.open(QFile::encodeName(m_env->path("BAD.ZIP"))) != 0);
        // After a failed open, extracting writes nothing and does not throw.
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(extracted(*m_env), QStringList());
    }

    void extract_damagedData_stopsWithoutPartialFiles()
    {
        const QByteArray text(5000, 'A');
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"GOOD.TXT", "good"}, {"DAMAGED.TXT", text}}));
        // The damaged member must leave no partial file behind; the good one before it still comes
        // out.
        damageMember(*m_env, "A.ZIP", "DAMAGED.TXT");

        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env), Unlimited);
        QCOMPARE(extracted(*m_env), QStringList{"GOOD.TXT"});
    }

    void extract_damagedMember_isNamedAndTheMembersAfterItStillComeOut()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"FIRST.TXT", "first"},
                                                 {"DAMAGED.TXT", QByteArray(5000, 'A')},
                                                 {"LAST.TXT", "last"}}));
        damageMember(*m_env, "A.ZIP", "DAMAGED.TXT");

        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        const ZipExtraction extraction = archive.extractTo(target(*m_env), Unlimited);

        QCOMPARE(extracted(*m_env), (QStringList{"FIRST.TXT", "LAST.TXT"}));
        QCOMPARE(m_env->readBytes("in/LAST.TXT"), QByteArray("last"));
        QCOMPARE(extraction.damaged.size(), 1);
        // Each damage entry starts with the member name and ": ", followed by the reason.
        QVERIFY(extraction.damaged[0].startsWith("DAMAGED.TXT: "));
        // stoppedAt is left empty because damage is no stop at the limit, yet the extraction is
        // still not complete.
        QVERIFY(!extraction.stoppedAt);
        QVERIFY(!extraction.complete());
    }

    // The members together may write as much as the limit and not a byte more; the member
    // that would pass it is left out whole and nothing after it is read.
    void extract_pastTheSizeLimit_stopsAtTheMemberThatPassesIt()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ONE.TXT", QByteArray(600, 'x')},
                                                 {"TWO.TXT", QByteArray(400, 'y')},
                                                 {"THREE.TXT", QByteArray(200000, '\0')},
                                                 {"FOUR.TXT", "after"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);

        // 600 + 400 = 1000 reaches the limit exactly and is allowed. THREE.TXT would pass it, so
        // it is left out and FOUR.TXT is never read.
        const ZipExtraction extraction = archive.extractTo(target(*m_env), 1000);

        QCOMPARE(extracted(*m_env), (QStringList{"ONE.TXT", "TWO.TXT"}));
        QCOMPARE(extraction.stoppedAt, std::optional<QString>("THREE.TXT"));
        QVERIFY(extraction.damaged.isEmpty());
    }

    // A forged archive that understates a member's size is stopped by what the member
    // really inflates to, not by what it says.
    void extract_memberUnderstatingItsSize_stopsAtTheLimitAllTheSame()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ONE.TXT", QByteArray(600, 'x')},
                                                 {"LIAR.BIN", QByteArray(1024 * 1024, '\0')},
                                                 {"AFTER.TXT", "after"}}));
        // LIAR.BIN now claims 100 bytes: 600 + 100 is far under 100000, but it really inflates to
        // 1048576 bytes.
        understateSize(*m_env, "A.ZIP", "LIAR.BIN", 100);
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);

        const ZipExtraction extraction = archive.extractTo(target(*m_env), 100000);

        QCOMPARE(extracted(*m_env), QStringList{"ONE.TXT"});
        QCOMPARE(extraction.stoppedAt, std::optional<QString>("LIAR.BIN"));
    }

    void extract_wholeArchive_isComplete()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ONE.TXT", QByteArray(600, 'x')}, {"TWO.TXT", QByteArray(400, 'y')}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        // A total equal to the limit, 1000, still counts as complete.
        QVERIFY(archive.extractTo(target(*m_env), 1000).complete());
        QCOMPARE(extracted(*m_env), (QStringList{"ONE.TXT", "TWO.TXT"}));
    }

    void extract_unwritableDirectory_throws()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFP.TXT", "x"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        // The "missing" directory is never created, so extraction cannot write there and throws.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, archive.extractTo(QFile::encodeName(m_env->path("missing/")), Unlimited));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(ZipArchiveTest)
#include "tst_ziparchive.moc"
