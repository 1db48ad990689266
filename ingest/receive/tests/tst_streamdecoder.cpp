/*
 * Tests StreamDecoder, which finds packet frames in a raw byte stream and returns one DecodedFrame
 * per frame: the parsed packet, or a damage text when the frame fails a check. Rows in frames_data
 * build streams from PacketStream packets and edited copies of them. frames() feeds each stream
 * whole, byte by byte, and in 7- and 1000-byte pieces, and expects the same outcomes every time.
 * Further tests check a good packet's fields, the damage text, and that buffered() stays small
 * however much frameless data arrives.
 */
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/receive/StreamDecoder.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

const QString Name = QStringLiteral("ZFPOAXNE.TXT");
// 2500 bytes of text, sent as three blocks, as the 1/3 to 3/3 labels show.
const QByteArray Product = PacketStream::text(2500);

QByteArray block(qint32 n)
{
    return PacketStream::packet(Name, Product, n);
}

// The packet with its header text from offset at replaced; the data stays as it was.
QByteArray withHeaderText(QByteArray packet, int at, const QByteArray &text)
{
    // Replaces as many bytes as it inserts, so the packet's length and data stay as they were.
    packet.replace(EmwinPacket::HeaderOffset + at, text.size(), text);
    return packet;
}

// Builds a packet with any block number and total, so rows can give numbers outside 1 to total.
QByteArray built(qint32 n, qint32 total)
{
    return EmwinPacket::build(EmwinPacket::nameField(Name), n, total, Product.left(EmwinPacket::BlockSize),
                              PacketStream::sentAt());
}

// One line per frame: the good block it gave, or "damaged".
QStringList outcomes(const QList<DecodedFrame> &frames)
{
    QStringList lines;
    for (const DecodedFrame &frame : frames)
        lines << (frame.packet ? frame.packet->blockText() : QStringLiteral("damaged"));
    return lines;
}

} // namespace

class StreamDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        const QString one = QStringLiteral("ZFPOAXNE.TXT 1/3");
        const QString two = QStringLiteral("ZFPOAXNE.TXT 2/3");
        const QString three = QStringLiteral("ZFPOAXNE.TXT 3/3");
        const QString damaged = QStringLiteral("damaged");
        // Each edited copy of block 1 must come out damaged, with the good block after it still
        // found.
        QByteArray dropped = block(1);
        dropped.remove(600, 1);
        QByteArray added = block(1);
        added.insert(600, 'x');
        QByteArray headerShort = block(1);
        headerShort.remove(30, 1);
        QByteArray changed = block(1);
        // Byte 200 lies in the data, which starts at 86. One flipped bit keeps length and framing
        // intact, leaving only the checksum to catch it.
        changed[200] = char(changed.at(200) ^ 0x01);

        QTest::newRow("back to back") << block(1) + block(2) + block(3) << QStringList{one, two, three};
        QTest::newRow("noise before and between")
            << QByteArray("line noise\r\n\xFF\x01") + block(1) + QByteArray("\x12\x00\x00/PF junk", 12) + block(2)
            << QStringList{one, two};
        QTest::newRow("a run of NUL bytes before a frame") << QByteArray(40, '\0') + block(2) << QStringList{two};
        QTest::newRow("a byte dropped mid-packet") << dropped + block(2) << QStringList{damaged, two};
        QTest::newRow("a byte added mid-packet") << added + block(2) << QStringList{damaged, two};
        QTest::newRow("a byte dropped in the header") << headerShort + block(2) << QStringList{damaged, two};
        QTest::newRow("a data byte changed") << changed + block(2) << QStringList{damaged, two};
        QTest::newRow("half a packet") << block(1).left(600) + block(2) << QStringList{damaged, two};
        QTest::newRow("/PN 0") << built(0, 3) + block(2) << QStringList{damaged, two};
        QTest::newRow("/PN above /PT") << built(4, 3) + block(2) << QStringList{damaged, two};
        QTest::newRow("/PT 0") << built(1, 0) + block(2) << QStringList{damaged, two};
        QTest::newRow("non-digits in /PN") << withHeaderText(block(1), 19, "1x") + block(2)
                                           << QStringList{damaged, two};
        QTest::newRow("non-digits in /CS") << withHeaderText(block(1), 37, "9z") + block(2)
                                           << QStringList{damaged, two};
        QTest::newRow("unreadable date") << withHeaderText(block(1), 46, "yesterday          ") + block(2)
                                         << QStringList{damaged, two};
        // A compressed frame gives the same outcome as its plain form.
        QTest::newRow("compressed") << PacketStream::compressed(block(1)) + block(2) << QStringList{one, two};
        QTest::newRow("compressed, not zlib")
            << PacketStream::compressed(block(1), QByteArray(300, 'z')) + block(2) << QStringList{damaged, two};
        // qCompress puts the inflated length before the zlib data.
        const QByteArray shortBlock = PacketStream::compressed(block(1), qCompress(Product.left(1000)).mid(4));
        // The zlib data inflates to just 1000 bytes, short of the block the frame should hold.
        QTest::newRow("compressed, inflates short") << shortBlock + block(2) << QStringList{damaged, two};
        QTest::newRow("compressed, length out of range")
            << withHeaderText(PacketStream::compressed(block(1)), 65, "/DL9999") + block(2)
            << QStringList{damaged, two};
    }
    // The same whether the stream comes whole, byte by byte or in odd pieces.
    void frames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        // A fresh decoder for each split: whole, single bytes, 7-byte pieces that cut fields
        // apart, and 1000-byte pieces.
        for (const qsizetype piece : {stream.size(), qsizetype(1), qsizetype(7), qsizetype(1000)}) {
            StreamDecoder decoder;
            QList<DecodedFrame> frames;
            // mid clips the last piece, so the piece size need not divide the stream length.
            for (qsizetype at = 0; at < stream.size(); at += piece)
                frames << decoder.feed(stream.mid(at, piece));
            QCOMPARE(outcomes(frames), expected);
        }
    }

    void goodFrame_givesThePlainPacket_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("plain") << block(3);
        QTest::newRow("compressed") << PacketStream::compressed(block(3));
    }
    void goodFrame_givesThePlainPacket()
    {
        QFETCH(QByteArray, frame);
        StreamDecoder decoder;
        const QList<DecodedFrame> frames = decoder.feed(frame);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames.first().packet);
        const ReceivedPacket &packet = *frames.first().packet;
        QCOMPARE(packet.packet, block(3));
        // The data is the block's bytes after the header region, returned uncompressed even for
        // the compressed row.
        QCOMPARE(packet.data, block(3).mid(86, EmwinPacket::BlockSize));
        QCOMPARE(packet.name, Name);
        QCOMPARE(packet.fileDate, PacketStream::sentAt());
    }

    void damagedFrame_namesItsProductAndBlock()
    {
        QByteArray changed = block(2);
        // One bit flipped in the data keeps the frame recognisable, so its name and block can
        // still be reported.
        changed[500] = char(changed.at(500) ^ 0x40);
        StreamDecoder decoder;
        const QList<DecodedFrame> frames = decoder.feed(changed);
        QCOMPARE(frames.size(), 1);
        QVERIFY(!frames.first().packet);
        QVERIFY2(frames.first().damage.startsWith(QStringLiteral("Damaged packet ZFPOAXNE.TXT 2/3")),
                 qPrintable(frames.first().damage));
    }

    // A line that never carries a frame costs no memory, however long it runs.
    void longLineWithoutFrame_keepsBufferBounded_data()
    {
        QTest::addColumn<char>("filler");
        QTest::newRow("text") << 'x';
        QTest::newRow("NUL bytes") << '\0';
    }
    void longLineWithoutFrame_keepsBufferBounded()
    {
        QFETCH(char, filler);
        const QByteArray piece(64 * 1024, filler);
        StreamDecoder decoder;
        // 160 pieces of 64 KiB, then one 10 MiB piece: the buffer must stay under 16 bytes the
        // whole time.
        for (int i = 0; i < 160; ++i) {
            QVERIFY(decoder.feed(piece).isEmpty());
            QVERIFY(decoder.buffered() < 16);
        }
        QVERIFY(decoder.feed(QByteArray(10 * 1024 * 1024, filler)).isEmpty());
        QVERIFY(decoder.buffered() < 16);
        // The decoder still finds a real frame after all that filler.
        QCOMPARE(outcomes(decoder.feed(block(1))), QStringList{QStringLiteral("ZFPOAXNE.TXT 1/3")});
    }

    // A frame start that is never followed by its frame holds one frame's worth at most.
    void frameStartWithoutFrame_keepsBufferBounded()
    {
        StreamDecoder decoder;
        // The first 200 bytes of a frame, then a megabyte without the rest.
        decoder.feed(block(1).left(200));
        decoder.feed(QByteArray(1024 * 1024, 'y'));
        // The partial frame must be dropped once that much filler follows it.
        QVERIFY(decoder.buffered() < 16);
    }
};

QTEST_GUILESS_MAIN(StreamDecoderTest)
#include "tst_streamdecoder.moc"
