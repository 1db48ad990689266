/*
 * Checks trimmedProduct, which strips the NUL padding that fills out a product's last block. Each
 * data row gives a product and the bytes expected after trimming. The test pads every product to
 * whole blocks with padded() before trimming. Text and unknown types lose all trailing NULs, even
 * their own. ZIP, GIF, JPEG and PNG rows keep everything up to their format's end, so NULs inside
 * them survive. An image without its end marker is trimmed like text.
 */
#include "common/wire/EmwinPacket.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/receive/ProductTrimming.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;
using PacketStream::zipArchive;

namespace {

// Appends NULs up to the block count EmwinPacket::blockTotal gives for this size, so the result is
// blockTotal times BlockSize long.
QByteArray padded(const QByteArray &product)
{
    const qsizetype blocks = EmwinPacket::blockTotal(product.size());
    return product + QByteArray(blocks * EmwinPacket::BlockSize - product.size(), '\0');
}

} // namespace

class ProductTrimmingTest : public QObject
{
    Q_OBJECT

private slots:
    void trimmedProduct_isWhatWasSent_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray text = "ZCZC WARNING\r\nTEST PRODUCT\r\nNNNN\r\n";
        QTest::newRow("text") << text << text;
        const QByteArray fullBlock(EmwinPacket::BlockSize, 'T');
        QTest::newRow("text of exactly one block") << fullBlock << fullBlock;
        QTest::newRow("text over two blocks") << fullBlock + "tail" << fullBlock + "tail";
        QTest::newRow("unknown type: its own NUL bytes cannot be told from padding")
            << QByteArray("\x01\x02\x03\x00\x00", 5) << QByteArray("\x01\x02\x03", 3);
        const QByteArray zip = zipArchive("hello");
        // Guards the next row's premise: the archive must itself end in NULs, or the row would not
        // show that a ZIP keeps its own trailing NULs.
        QVERIFY(zip.endsWith(QByteArray(2, '\0')));
        QTest::newRow("zip ending in NUL bytes") << zip << zip;
        // The archive comment ends in three NULs, so the end must come from the archive's
        // structure, not from the last non-NUL byte.
        const QByteArray commented = zipArchive("hello", QByteArray("ab\0\0\0", 5));
        QTest::newRow("zip whose comment ends in NUL bytes") << commented << commented;
        const QByteArray large = zipArchive(QByteArray(1500, 'z'));
        QTest::newRow("zip over two blocks") << large << large;
        const QByteArray gif = QByteArray("GIF89a\x01\x00\x01\x00\x3B\x00\x2C\x00\x00\x3B", 16);
        QTest::newRow("GIF ends at its trailer") << gif << gif;
        // An end marker, then NULs, then a second end marker: the last marker counts, so the NULs
        // between them stay.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9\x00\x00\xFF\xD9", 17);
        QTest::newRow("JPEG ends at its last end marker") << jpeg << jpeg;
        const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 20);
        QTest::newRow("PNG ends after IEND and its CRC") << png << png;
        // The CRC after IEND is all zero. The end is found four bytes after IEND, not by stripping
        // NULs.
        const QByteArray pngZeroCrc = QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x00IEND\x00\x00\x00\x00", 20);
        QTest::newRow("PNG whose last bytes are NUL") << pngZeroCrc << pngZeroCrc;
        const QByteArray cutImage = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
        // Starts like a JPEG but never ends like one, so it falls back to text trimming and its
        // three padding NULs go.
        QTest::newRow("image without its end marker: as text") << cutImage + QByteArray(3, '\0') << cutImage;
    }
    void trimmedProduct_isWhatWasSent()
    {
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, expected);
        // Padding first gives each row the shape an assembled product has before trimming.
        QCOMPARE(trimmedProduct(padded(product)), expected);
    }

    // The padding is the last block's only: an end marker in an earlier block is no end.
    void markerInEarlierBlock_isNotTheEnd()
    {
        // The trailer byte sits in the first block, and the 1100 filler bytes carry the product
        // into a later block whose padding is the only one searched.
        QByteArray gif = QByteArray("GIF89a\x3B", 7) + QByteArray(1100, 'g');
        QCOMPARE(trimmedProduct(padded(gif)), gif);
    }
};

QTEST_GUILESS_MAIN(ProductTrimmingTest)
#include "tst_producttrimming.moc"
