/*
 * Tests FeedDatagram, the layout that carries a block over the feed. A datagram is a source
 * letter, two loss digits and two sequence digits, followed by the packet; the end-of-feed marker
 * is E and four digits. The parser accepts only datagrams of a whole packet's size that have digit
 * fields and a /PF tag. The sequence counter is tested as well. Every case uses one built block,
 * block seven of nine, as its packet.
 */
#include "common/wire/EmwinPacket.h"
#include "common/wire/FeedDatagram.h"

#include <QTest>
#include <QTimeZone>

#include <optional>

using namespace quellmark;

class FeedDatagramTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray blockSeven()
    {
        // The zero body and the fixed name, numbers and date make every call return the same
        // bytes, so cases compare against a fresh copy.
        return EmwinPacket::build(EmwinPacket::nameField(QStringLiteral("zfpsfoal.txt")), 7, 9, QByteArray(1024, '\0'),
                                  QDateTime(QDate(2026, 3, 2), QTime(15, 4, 5), QTimeZone::utc()));
    }

private slots:
    void forPacket_layout_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("first") << 1 << QByteArray("R0001");
        QTest::newRow("seventh") << 7 << QByteArray("R0007");
        QTest::newRow("last") << 60 << QByteArray("R0060");
    }
    void forPacket_layout()
    {
        QFETCH(int, sequence);
        QFETCH(QByteArray, head);
        const QByteArray datagram = FeedDatagram::forPacket(sequence, blockSeven());
        // 1121 is the five-character head plus the packet's 1116 bytes.
        QCOMPARE(datagram.size(), 1121);
        QCOMPARE(datagram.left(5), head);
        // The /PF tag follows the five-character head and the packet's six-byte frame, so it
        // starts at 11.
        QCOMPARE(datagram.mid(11, 3), QByteArray("/PF"));
        QCOMPARE(datagram.mid(5), blockSeven());
    }

    void endOfFeed_isFiveCharacters()
    {
        QCOMPARE(FeedDatagram::endOfFeed(), QByteArray("E0000"));
    }

    void isEndOfFeed_isEAndFourDigitsExactly_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("endOfFeed");
        QTest::newRow("E0000") << QByteArray("E0000") << true;
        // Any four digits end the feed, not only 0000, but the length must be exactly five.
        QTest::newRow("other digits") << QByteArray("E1234") << true;
        QTest::newRow("five digits") << QByteArray("E00000") << false;
        QTest::newRow("three digits") << QByteArray("E000") << false;
        QTest::newRow("letter in the digits") << QByteArray("E00x0") << false;
        QTest::newRow("other letter") << QByteArray("R0000") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void isEndOfFeed_isEAndFourDigitsExactly()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, endOfFeed);
        QCOMPARE(FeedDatagram::isEndOfFeed(datagram), endOfFeed);
    }

    void parse_acceptsOnlyWholePacketDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<char>("source");
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("sequence");
        const QByteArray packet = blockSeven();
        // "S1207" reads as source S, loss 12 percent, sequence 7.
        QTest::newRow("good datagram") << "S1207" + packet << true << 'S' << 12 << 7;
        QTest::newRow("engine's datagram") << FeedDatagram::forPacket(60, packet) << true << 'R' << 0 << 60;
        QTest::newRow("end of feed") << QByteArray("E0000") << false << '\0' << 0 << 0;
        // Being one byte off the packet's size in either direction is refused, so the whole length
        // is checked and not just a minimum.
        QTest::newRow("one byte short") << "S1207" + packet.chopped(1) << false << '\0' << 0 << 0;
        QTest::newRow("one byte long") << "S1207" + packet + 'x' << false << '\0' << 0 << 0;
        QTest::newRow("letter in the loss") << "S1x07" + packet << false << '\0' << 0 << 0;
        QTest::newRow("letter in the sequence") << "S12 7" + packet << false << '\0' << 0 << 0;
        QByteArray unnamed = packet;
        // Overwriting the tag at the header offset leaves the size right but removes /PF, which
        // alone makes the parse fail.
        unnamed.replace(EmwinPacket::HeaderOffset, 3, "/PX");
        QTest::newRow("no /PF") << "S1207" + unnamed << false << '\0' << 0 << 0;
    }
    void parse_acceptsOnlyWholePacketDatagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        const std::optional<FeedDatagram::Datagram> parsed = FeedDatagram::parse(datagram);
        QCOMPARE(parsed.has_value(), accepted);
        if (!accepted)
            return;
        QTEST(parsed->source, "source");
        QTEST(parsed->lossPercent, "loss");
        QTEST(parsed->sequence, "sequence");
        QCOMPARE(parsed->packet, blockSeven());
    }

    void build_thenParse_roundTrips()
    {
        // Source I, loss 3 and sequence 42 must all come back unchanged.
        const FeedDatagram::Datagram sent{'I', 3, 42, blockSeven()};
        const std::optional<FeedDatagram::Datagram> parsed = FeedDatagram::parse(FeedDatagram::build(sent));
        QVERIFY(parsed);
        QCOMPARE(parsed->source, sent.source);
        QCOMPARE(parsed->lossPercent, sent.lossPercent);
        QCOMPARE(parsed->sequence, sent.sequence);
        QCOMPARE(parsed->packet, sent.packet);
    }

    void nextSequence_runsOneToSixtyThenOne()
    {
        QList<int> run;
        int sequence = FeedDatagram::FirstSequence;
        // Sixty-one values cover one full cycle plus the wrap: 1 to 60, each one more than the
        // last, then 1 again.
        for (int i = 0; i < 61; ++i) {
            run.append(sequence);
            sequence = FeedDatagram::nextSequence(sequence);
        }
        QCOMPARE(run.first(), 1);
        QCOMPARE(run.at(59), 60);
        QCOMPARE(run.at(60), 1);
        for (int i = 1; i < 60; ++i)
            QCOMPARE(run.at(i), run.at(i - 1) + 1);
    }
};

QTEST_GUILESS_MAIN(FeedDatagramTest)
#include "tst_feeddatagram.moc"
