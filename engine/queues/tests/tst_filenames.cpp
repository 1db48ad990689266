/*
 * Checks the FileNames helpers that recognise and strip copy numbers and pick a free name in a
 * directory. A copy number is an all-digit last part after a second period, such as the 2 in
 * ABC.TXT.2. Each data-driven slot feeds name and expected pairs, and the directory cases first
 * write the present names into a TestEnvironment.
 */
#include "engine/queues/FileNames.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using namespace FileNames;

class FileNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void stripCopyNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Stripping needs at least two periods: ABC.TXT keeps its extension, while A.B.C loses its
        // last part even though C is not a number.
        QTest::newRow("copy number") << "ABC.TXT.2" << "ABC.TXT";
        QTest::newRow("no copy number") << "ABC.TXT" << "ABC.TXT";
        QTest::newRow("three parts") << "A.B.C" << "A.B";
        QTest::newRow("no period") << "ABC" << "ABC";
        // Periods are counted over the whole string, so the one in the folder x.y gives ABC.TXT
        // its second period and .TXT is cut.
        QTest::newRow("period in a folder counts") << "/x.y/ABC.TXT" << "/x.y/ABC";
    }
    void stripCopyNumber()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(StripCopyNumber(name), expected);
    }

    void fileNameStem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The stem is everything before the first period, so ABC.TXT, ABC.ZIP and ABC.TXT.2 all
        // give ABC.
        QTest::newRow("text") << "ABC.TXT" << "ABC";
        QTest::newRow("archive") << "ABC.ZIP" << "ABC";
        QTest::newRow("copy") << "ABC.TXT.2" << "ABC";
        QTest::newRow("no period") << "ABC" << "ABC";
    }
    void fileNameStem()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FileNameStem(name), expected);
    }

    void hasCopyNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("copy") << "ABC.TXT.1" << true;
        QTest::newRow("copy 12") << "ABC.TXT.12" << true;
        QTest::newRow("arrived name") << "ABC.TXT" << false;
        QTest::newRow("three parts of its own") << "A.B.C" << false;
        // A copy number needs two periods and a last part of digits only: ABC.1 has just one
        // period and ABC.TXT. has an empty last part, so both are false.
        QTest::newRow("one period and digits") << "ABC.1" << false;
        QTest::newRow("empty last part") << "ABC.TXT." << false;
    }
    void hasCopyNumber()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(FileNames::hasCopyNumber(name), expected);
    }

    void freeName_inDirectory_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << "ABC.TXT" << "ABC.TXT";
        // A taken name is stripped as above and then given the lowest free number from 1 up: with
        // ABC.TXT.1 also present the result is ABC.TXT.2, and A.B.C becomes A.B.1.
        QTest::newRow("taken once") << QStringList{"ABC.TXT"} << "ABC.TXT" << "ABC.TXT.1";
        QTest::newRow("taken twice") << QStringList{"ABC.TXT", "ABC.TXT.1"} << "ABC.TXT" << "ABC.TXT.2";
        QTest::newRow("three parts lose the last") << QStringList{"A.B.C"} << "A.B.C" << "A.B.1";
        QTest::newRow("a copy's name taken") << QStringList{"ABC.TXT.1"} << "ABC.TXT.1" << "ABC.TXT.2";
    }
    void freeName_inDirectory()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TestEnvironment env;
        for (const QString &file : present)
            env.writeBytes("D/" + file, "x");
        QCOMPARE(freeName(env.path("D/"), name), expected);
    }

    void freeName_longestName_staysWithinTheNameLength()
    {
        TestEnvironment env;
        // 251 letters plus .TXT make 255 bytes, the name limit of common Linux file systems; the
        // copy must be shortened to stay at 255 bytes while keeping the 251-letter stem and ending
        // in .1.
        const QString longest = QString(251, u'L') + ".TXT";
        env.writeBytes("D/" + longest, "x");
        const QString name = freeName(env.path("D/"), longest);
        QCOMPARE(QFile::encodeName(name).size(), 255);
        QVERIFY(name.endsWith(".1"));
        QVERIFY(name.startsWith(QString(251, u'L')));
        env.writeBytes("D/" + name, "x");
        // With that .1 name now present, the next free name must move on to .2.
        QVERIFY(freeName(env.path("D/"), longest).endsWith(".2"));
    }

    void withCopyNumber_appendsSuffix()
    {
        QCOMPARE(withCopyNumber("ABC.TXT", 2), "ABC.TXT.2");
        // Unlike freeName, withCopyNumber strips nothing and simply appends, so A.B.C keeps its C.
        QCOMPARE(withCopyNumber("A.B.C", 1), "A.B.C.1");
    }
};

QTEST_GUILESS_MAIN(FileNamesTest)
#include "tst_filenames.moc"
