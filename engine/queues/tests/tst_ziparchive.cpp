#include "QueueFixture.h"
#include "RunTimeError.h"
#include "ZipArchive.h"

#include <QTest>

class ZipArchiveTest : public QObject
{
    Q_OBJECT

private:
    QByteArray target(const TestEnvironment &env) { return QFile::encodeName(env.path("in/")); }

    QStringList extracted(const TestEnvironment &env)
    {
        return QDir(env.path("in")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    }

private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); QDir().mkpath(m_env->path("in")); }
    void cleanup() { m_env.reset(); }

    void extract_plainMembers_landInTheDirectory()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFPSFOCA.TXT", "forecast"}, {"EMPTY.TXT", ""}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env));
        QCOMPARE(extracted(*m_env), (QStringList{"EMPTY.TXT", "ZFPSFOCA.TXT"}));
        QCOMPARE(m_env->readBytes("in/ZFPSFOCA.TXT"), QByteArray("forecast"));
    }

    void extract_namesLeadingElsewhere_stayInside_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("landsAs");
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
        archive.extractTo(target(*m_env));
        QCOMPARE(extracted(*m_env), QStringList{landsAs});
        QVERIFY(!QFileInfo::exists(m_env->path("ESCAPE.TXT")));
        QVERIFY(!QFileInfo::exists("/tmp/ESCAPE.TXT"));
        QVERIFY(!QFileInfo::exists(m_env->path("in/products")));
    }

    void extract_foldersLinksAndDotNames_areSkipped()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"folder/", "", 040755},
                                                 {"LINK.TXT", "/etc/passwd", 0120777},
                                                 {"..", "x"},
                                                 {"KEEP.TXT", "kept"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env));
        QCOMPARE(extracted(*m_env), QStringList{"KEEP.TXT"});
    }

    void extract_nameAlreadyTaken_getsCopyNumberAndLinkIsNotFollowed()
    {
        m_env->writeBytes("in/ZFP.TXT", "waiting product");
        m_env->writeBytes("outside.txt", "untouched");
        QVERIFY(QFile::link(m_env->path("outside.txt"), m_env->path("in/ABC.TXT")));
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFP.TXT", "from archive"}, {"ABC.TXT", "abc"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env));
        QCOMPARE(m_env->readBytes("in/ZFP.TXT"), QByteArray("waiting product"));
        QCOMPARE(m_env->readBytes("in/ZFP.TXT.1"), QByteArray("from archive"));
        QCOMPARE(m_env->readBytes("in/ABC.TXT.1"), QByteArray("abc"));
        QCOMPARE(m_env->readBytes("outside.txt"), QByteArray("untouched"));
    }

    void open_notAnArchive_returnsError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a zip archive at all");
        QTest::newRow("cut short") << QByteArray("PK\x03\x04\x14\x00\x00\x00");
    }
    void open_notAnArchive_returnsError()
    {
        QFETCH(QByteArray, content);
        m_env->writeBytes("BAD.ZIP", content);
        ZipArchive archive;
        QVERIFY(archive.open(QFile::encodeName(m_env->path("BAD.ZIP"))) != 0);
        archive.extractTo(target(*m_env));
        QCOMPARE(extracted(*m_env), QStringList());
    }

    void extract_damagedData_stopsWithoutPartialFiles()
    {
        const QByteArray text(5000, 'A');
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"GOOD.TXT", "good"}, {"DAMAGED.TXT", text}}));
        QByteArray bytes = m_env->readBytes("A.ZIP");
        const qsizetype damagedData = bytes.indexOf("DAMAGED.TXT") + 11;
        for (qsizetype i = damagedData + 2; i < damagedData + 12; ++i)
            bytes[i] = char(~bytes[i]);
        m_env->writeBytes("A.ZIP", bytes);

        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        archive.extractTo(target(*m_env));
        QCOMPARE(extracted(*m_env), QStringList{"GOOD.TXT"});
    }

    void extract_unwritableDirectory_throws()
    {
        QVERIFY(writeZip(m_env->path("A.ZIP"), {{"ZFP.TXT", "x"}}));
        ZipArchive archive;
        QCOMPARE(archive.open(QFile::encodeName(m_env->path("A.ZIP"))), 0);
        QVERIFY_THROWS_EXCEPTION(RunTimeError, archive.extractTo(QFile::encodeName(m_env->path("missing/"))));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(ZipArchiveTest)
#include "tst_ziparchive.moc"
