/*
 * Tests EmwinHeader's two ways of reading a block header padded to 78 bytes. readStrict gives the
 * raw field texts, or a fault text when fields are missing or out of order. lenientNumber finds
 * one tagged number wherever it sits. The data-driven cases compare the two readings on headers
 * the strict one refuses and on single number fields.
 */
#include "common/wire/EmwinHeader.h"

#include <QTest>

using namespace quellmark;

namespace {

QByteArray header(const QByteArray &text)
{
    // leftJustified without truncation pads shorter text with spaces to 78 bytes and leaves longer
    // text whole.
    return text.leftJustified(78, ' ');
}

} // namespace

class EmwinHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void readStrict_fieldsInOrder_givesEachFieldsText()
    {
        const EmwinHeader::StrictReading reading =
            EmwinHeader::readStrict(header("/PFAB.TXT      /PN 2     /PT 3     /CS 4711   /FD8/28/2006 2:11:25 PM"));
        QVERIFY(reading.fields);
        // Field texts keep the spaces between their tag and the next one, so "/PN 2     /PT"
        // yields " 2     ".
        QCOMPARE(reading.fields->blockNumber, " 2     ");
        QCOMPARE(reading.fields->blockTotal, " 3     ");
        QCOMPARE(reading.fields->checksum, " 4711   ");
        QCOMPARE(reading.fields->fileDate.trimmed(), "8/28/2006 2:11:25 PM");
        // Without a /DL tag the compressed length stays null, and plainLength spans the whole
        // padded 78 bytes.
        QVERIFY(reading.fields->compressedLength.isNull());
        QCOMPARE(reading.fields->plainLength, 78);
    }

    void readStrict_compressedBlock_endsTheDateAtItsLength()
    {
        const QByteArray plain = "/PFAB.TXT      /PN 1     /PT 1     /CS 0      /FD8/28/2006";
        // The /DL tag ends the date field, so the date is just "8/28/2006" and plainLength is the
        // byte count before /DL.
        const EmwinHeader::StrictReading reading = EmwinHeader::readStrict(header(plain + "/DL812"));
        QVERIFY(reading.fields);
        QCOMPARE(reading.fields->fileDate, "8/28/2006");
        QCOMPARE(reading.fields->compressedLength.trimmed(), "812");
        QCOMPARE(reading.fields->plainLength, plain.size());
    }

    // The lenient reading still finds the numbers of a header the strict one refuses.
    void readings_ofAHeaderOutOfOrder_differ_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("blockNumber");
        QTest::addColumn<int>("blockTotal");
        // /PT ahead of /PN breaks the strict order, but the lenient reading still finds 4 and 9.
        QTest::newRow("total first") << QByteArray("/PFAB.TXT      /PT 9     /PN 4     /CS 1      /FD8/28/2006")
                                     << "fields missing or out of order" << 4 << 9;
        QTest::newRow("no date") << QByteArray("/PFAB.TXT      /PN 4     /PT 9     /CS 1") << "fields missing or out of order"
                                 << 4 << 9;
        // With /PF missing, the fault names that field instead of the general order fault.
        QTest::newRow("no name field") << QByteArray("/PN 4     /PT 9     /CS 1      /FD8/28/2006") << "no /PF field"
                                       << 4 << 9;
        // Tags that are absent read as 0 through lenientNumber.
        QTest::newRow("numbers missing") << QByteArray("/PFAB.TXT      /CS 1      /FD8/28/2006")
                                         << "fields missing or out of order" << 0 << 0;
    }
    void readings_ofAHeaderOutOfOrder_differ()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        QFETCH(int, blockNumber);
        QFETCH(int, blockTotal);
        const EmwinHeader::StrictReading reading = EmwinHeader::readStrict(header(text));
        QVERIFY(!reading.fields);
        QCOMPARE(reading.fault, fault);
        QCOMPARE(EmwinHeader::lenientNumber(header(text), EmwinHeader::BlockNumberTag), blockNumber);
        QCOMPARE(EmwinHeader::lenientNumber(header(text), EmwinHeader::BlockTotalTag), blockTotal);
    }

    void numbers_strictAndLenient_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("strict");
        QTest::addColumn<int>("lenient");
        QTest::newRow("padded") << QByteArray(" 12   ") << 12 << 12;
        QTest::newRow("six digits") << QByteArray(" 261120") << 261120 << 261120;
        // A strict number allows at most six digits and nothing after them: " 1234567" and " 12x"
        // give -1 there, while the lenient reading takes 1234567 and 12.
        QTest::newRow("seven digits") << QByteArray(" 1234567") << -1 << 1234567;
        QTest::newRow("digits then text") << QByteArray(" 12x") << -1 << 12;
        QTest::newRow("negative") << QByteArray(" -3") << -1 << -3;
        // A blank field is refused by the strict reading and reads as 0 through the lenient one.
        QTest::newRow("blank") << QByteArray("   ") << -1 << 0;
    }
    void numbers_strictAndLenient()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, strict);
        QFETCH(int, lenient);
        QCOMPARE(EmwinHeader::strictNumber(field), strict);
        // The field is prefixed with "/PN" so that lenientNumber can find it by the block-number
        // tag.
        QCOMPARE(EmwinHeader::lenientNumber("/PN" + field, EmwinHeader::BlockNumberTag), lenient);
    }
};

QTEST_GUILESS_MAIN(EmwinHeaderTest)
#include "tst_emwinheader.moc"
