/*
 * Checks matchesPattern, a wildcard matcher for file names, against a table of name, pattern and
 * expected result. The matches slot runs once for each row. The rows cover five areas: literal
 * text, which must match the whole name and is case-sensitive; star; question mark; hash for one
 * digit; and bracket lists with ranges, singles and negation. Malformed brackets and empty or
 * non-ASCII inputs are covered too.
 */
#include "engine/queues/KeywordPattern.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class KeywordPatternTest : public QObject
{
    Q_OBJECT

private slots:
    // Each newRow becomes one run of matches, reported under the row's label.
    void matches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");

        QTest::newRow("literal, whole name") << "KWBC.TXT" << "KWBC.TXT" << true;
        QTest::newRow("no implicit wildcard at the end") << "KWBC.TXT.1" << "KWBC.TXT" << false;
        QTest::newRow("no implicit wildcard at the start") << "XKWBC.TXT" << "KWBC.TXT" << false;
        QTest::newRow("extension needed") << "KWBC.TXT" << "KWBC" << false;
        // Literal rows: the pattern must cover the name exactly, and "abc.txt" does not match
        // "ABC.TXT".
        QTest::newRow("case-sensitive") << "ABC.TXT" << "abc.txt" << false;

        QTest::newRow("star: any run") << "ZFPSFOCA.TXT" << "ZFP*" << true;
        QTest::newRow("star: empty run") << "ZFP" << "ZFP*" << true;
        QTest::newRow("star alone, empty name") << "" << "*" << true;
        QTest::newRow("star in the middle") << "ABC.TXT" << "A*.TXT" << true;
        QTest::newRow("star needs what follows") << "ABC.TXT.1" << "*.TXT" << false;
        // The first star must take only "X" so that the second star can take "Y" and the final
        // "AB" meets the end of the name.
        QTest::newRow("star backtracks") << "XABYAB" << "*AB*AB" << true;
        // Pattern pieces are matched left to right, so a "C" found before the "B" does not satisfy
        // "A*B*C".
        QTest::newRow("star keeps order") << "AXCXB" << "A*B*C" << false;
        QTest::newRow("two periods") << "A.B.C" << "*.*.*" << true;
        QTest::newRow("one period is not two") << "A.B" << "*.*.*" << false;

        QTest::newRow("question: one character") << "ABC" << "A?C" << true;
        QTest::newRow("question: not none") << "AC" << "A?C" << false;
        QTest::newRow("question: not two") << "ABBC" << "A?C" << false;

        QTest::newRow("hash: a digit") << "ZFP7" << "ZFP#" << true;
        QTest::newRow("hash: not a letter") << "ZFPA" << "ZFP#" << false;

        QTest::newRow("list: in it") << "BX" << "[AB]X" << true;
        QTest::newRow("list: not in it") << "CX" << "[AB]X" << false;
        QTest::newRow("range: inside") << "E5" << "[A-F]#" << true;
        QTest::newRow("range: outside") << "G5" << "[A-F]#" << false;
        // "[A-CZ]" joins the range A to C with the single Z, so Z matches.
        QTest::newRow("range and singles") << "Z" << "[A-CZ]" << true;
        QTest::newRow("hyphen at the start is itself") << "-" << "[-A]" << true;
        QTest::newRow("hyphen at the end is itself") << "-" << "[A-]" << true;
        QTest::newRow("negation: outside") << "GX" << "[!A-F]*" << true;
        QTest::newRow("negation: inside") << "AX" << "[!A-F]*" << false;
        // Inside brackets a comma is one more member: "[S,P]" accepts S, a comma or P.
        QTest::newRow("comma is a list character") << "DATA.ZI," << "*.ZI[S,P]*" << true;
        QTest::newRow("zip archive") << "DATA.ZIP" << "*.ZI[S,P]*" << true;
        QTest::newRow("zip archive, S") << "DATA.ZIS" << "*.ZI[S,P]*" << true;
        QTest::newRow("zip archive with copy number") << "DATA.ZIP.1" << "*.ZI[S,P]*" << true;
        QTest::newRow("not a zip archive") << "DATA.ZIT" << "*.ZI[S,P]*" << false;
        // An empty list accepts no character, while "[!]" accepts any one character.
        QTest::newRow("empty list matches nothing") << "A" << "[]" << false;
        QTest::newRow("negated empty list matches one") << "A" << "[!]" << true;
        QTest::newRow("closing bracket outside a list") << "A]" << "A]" << true;

        // An unclosed bracket makes the pattern fail even against identical text, so "[" is never
        // read as a literal there.
        QTest::newRow("unclosed bracket matches nothing") << "ABC[" << "ABC[" << false;
        QTest::newRow("unclosed bracket after a star") << "AB" << "*[AB" << false;

        QTest::newRow("empty pattern, empty name") << "" << "" << true;
        QTest::newRow("empty pattern, a name") << "A" << "" << false;
        QTest::newRow("blanks are characters") << "NAME WITH SPACE.TXT" << "NAME WITH*.TXT" << true;
        QTest::newRow("non-ASCII characters") << QString::fromUtf8("ÉTÉ.TXT") << QString::fromUtf8("É?É.*") << true;
    }
    // Takes the row's three columns and compares the matcher's answer with the expected flag.
    void matches()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        QCOMPARE(matchesPattern(name, pattern), expected);
    }
};

QTEST_GUILESS_MAIN(KeywordPatternTest)
#include "tst_keywordpattern.moc"
