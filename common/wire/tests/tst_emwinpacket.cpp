/*
 * Tests the EmwinPacket helpers that write and read a block header. They cover the
 * twelve-character name field, the file date text and its parser, fixed-width number fields, and
 * parseHeader on packets made by build and on malformed ones, plus StripCopyNumber. Most cases are
 * data-driven. The date parser reuses the writer's rows, so each written text must read back to
 * its UTC time.
 */
#include "common/wire/EmwinPacket.h"
#include "common/wire/StripCopyNumber.h"

#include <QTest>
#include <QTimeZone>

#include <optional>

using namespace quellmark;

class EmwinPacketTest : public QObject
{
    Q_OBJECT

private slots:
    void stripCopyNumber_removesLastSuffixOfNamesWithTwoPeriods_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("copy number") << "ABC.TXT.2" << "ABC.TXT";
        QTest::newRow("plain name") << "ABC.TXT" << "ABC.TXT";
        QTest::newRow("no period") << "ABC" << "ABC";
        QTest::newRow("three parts") << "A.B.C" << "A.B";
        // The path counts as one string, so the period in "a.b" counts too: with two periods,
        // ".TXT" is the one removed.
        QTest::newRow("path counted as one string") << "/x/a.b/ABC.TXT" << "/x/a.b/ABC";
    }
    void stripCopyNumber_removesLastSuffixOfNamesWithTwoPeriods()
    {
        QFETCH(QString, name);
        QFETCH(QString, stripped);
        QCOMPARE(StripCopyNumber(name), stripped);
    }

    void nameField_isUpperCaseTwelveCharacters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        // The copy number goes, the name is upper-cased and then padded or cut to twelve:
        // "zfpsfoal.txt.3" gives exactly "ZFPSFOAL.TXT".
        QTest::newRow("copy number stripped") << "/x/KvXmit/zfpsfoal.txt.3" << "ZFPSFOAL.TXT";
        QTest::newRow("long name cut") << "/x/KvXmit/averylongname.txt" << "AVERYLONGNAM";
        // "AB.TXT" has six characters, so six spaces fill the field to twelve.
        QTest::newRow("short name padded") << "/x/KvXmit/ab.txt" << "AB.TXT      ";
        // The period in "v1.2" does not reach the field: only the last path part, "ab", appears,
        // padded.
        QTest::newRow("period in a directory") << "/x/v1.2/KvSent/ab" << "AB          ";
    }
    void nameField_isUpperCaseTwelveCharacters()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QCOMPARE(EmwinPacket::nameField(path), field);
    }

    void fileDateText_usesUnitedStatesForm_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Midnight writes the date alone. Any other time adds a 12-hour clock time, so 0:05:09
        // becomes "12:05:09 AM" and 14:11:25 becomes "2:11:25 PM".
        QTest::newRow("midnight: date alone") << QTime(0, 0, 0) << "8/28/2006";
        QTest::newRow("after midnight") << QTime(0, 5, 9) << "8/28/2006 12:05:09 AM";
        QTest::newRow("morning") << QTime(9, 30, 0) << "8/28/2006 9:30:00 AM";
        QTest::newRow("noon") << QTime(12, 0, 0) << "8/28/2006 12:00:00 PM";
        QTest::newRow("afternoon") << QTime(14, 11, 25) << "8/28/2006 2:11:25 PM";
        QTest::newRow("last second") << QTime(23, 59, 59) << "8/28/2006 11:59:59 PM";
    }
    void fileDateText_usesUnitedStatesForm()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(EmwinPacket::fileDateText(QDateTime(QDate(2006, 8, 28), time, QTimeZone::utc())), text);
    }

    // A receiver reads the field back to the time it was written from, as UTC.
    void parseFileDate_readsWhatFileDateTextWrites_data() { fileDateText_usesUnitedStatesForm_data(); }
    void parseFileDate_readsWhatFileDateTextWrites()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(EmwinPacket::parseFileDate(text), QDateTime(QDate(2006, 8, 28), time, QTimeZone::utc()));
    }

    void parseFileDate_refusesOtherText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no year") << "8/28 2:11:25 PM";
        QTest::newRow("month 13") << "13/28/2006 2:11:25 PM";
        // With AM or PM the hour must lie from 1 to 12, so "13 PM" and "0 AM" are both refused.
        QTest::newRow("hour 13 with PM") << "8/28/2006 13:11:25 PM";
        QTest::newRow("hour 0 with AM") << "8/28/2006 0:11:25 AM";
        QTest::newRow("minute 61") << "8/28/2006 2:61:25 PM";
        QTest::newRow("letters") << "8/2x/2006";
    }
    void parseFileDate_refusesOtherText()
    {
        QFETCH(QString, text);
        QVERIFY(!EmwinPacket::parseFileDate(text).isValid());
    }

    // Without AM or PM the hour reads as 24-hour time, so 14 is 2 PM.
    void parseFileDate_takesTwentyFourHourTime()
    {
        QCOMPARE(EmwinPacket::parseFileDate(QStringLiteral("8/28/2006 14:11:25")),
                 QDateTime(QDate(2006, 8, 28), QTime(14, 11, 25), QTimeZone::utc()));
    }

    void numberField_padsAndCuts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("field");
        // The field is a space and then the value, left-aligned in width characters: 1 at width 6
        // gives " 1    ".
        QTest::newRow("block 1") << qint64(1) << 6 << " 1    ";
        QTest::newRow("block 99999") << qint64(99999) << 6 << " 99999";
        // A value too wide is cut, not widened: 100000 at width 6 keeps only " 10000".
        QTest::newRow("block 100000") << qint64(100000) << 6 << " 10000";
        // Width 7 holds all six digits of 261120.
        QTest::newRow("largest checksum") << qint64(261120) << 7 << " 261120";
    }
    void numberField_padsAndCuts()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QString, field);
        QCOMPARE(EmwinPacket::numberField(value, width), field);
    }

    void parseHeader_ofBuiltPacket_givesNameBlockAndTotal_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("name");
        QTest::newRow("first of many") << "/x/zfpsfoal.txt" << 1 << 12 << "ZFPSFOAL.TXT";
        // The copy number ".2" is dropped, and the short name comes back with its padding.
        QTest::newRow("short name") << "/x/ab.txt.2" << 7 << 9 << "AB.TXT      ";
        QTest::newRow("widest numbers") << "/x/big.dat" << 99999 << 99999 << "BIG.DAT     ";
    }
    void parseHeader_ofBuiltPacket_givesNameBlockAndTotal()
    {
        QFETCH(QString, path);
        QFETCH(int, block);
        QFETCH(int, total);
        QFETCH(QString, name);
        // Only name, block and total are checked, so the body and date are fixed values.
        const QByteArray packet = EmwinPacket::build(EmwinPacket::nameField(path), block, total, QByteArray(1024, 'A'),
                                                     QDateTime(QDate(2006, 8, 28), QTime(14, 11, 25), QTimeZone::utc()));
        const std::optional<EmwinPacket::PacketHeader> header = EmwinPacket::parseHeader(packet);
        QVERIFY(header);
        QCOMPARE(header->fileName, name);
        QCOMPARE(header->blockNumber, block);
        QCOMPARE(header->blockTotal, total);
    }

    void parseHeader_withoutNameField_givesNothing_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("empty") << QByteArray();
        // The name tag must open the header at the six-byte offset. A /PF found later, or text
        // with no frame before it, is not taken.
        QTest::newRow("frame only") << QByteArray(6, '\0');
        QTest::newRow("other tag first") << QByteArray(6, '\0') + "/PN 1    /PFAB.TXT";
        QTest::newRow("no frame") << QByteArray("/PFAB.TXT      /PN 1    /PT 1    ");
    }
    void parseHeader_withoutNameField_givesNothing()
    {
        QFETCH(QByteArray, packet);
        QVERIFY(!EmwinPacket::parseHeader(packet));
    }

    void parseHeader_missingNumbers_readAsZero()
    {
        // A /PF tag is enough to parse: an unreadable /PN and an absent /PT both read as 0.
        const std::optional<EmwinPacket::PacketHeader> header =
            EmwinPacket::parseHeader(QByteArray(6, '\0') + "/PFAB.TXT      /PN x    ");
        QVERIFY(header);
        QCOMPARE(header->fileName, "AB.TXT      ");
        QCOMPARE(header->blockNumber, 0);
        QCOMPARE(header->blockTotal, 0);
    }
};

QTEST_GUILESS_MAIN(EmwinPacketTest)
#include "tst_emwinpacket.moc"
