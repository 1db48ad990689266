/*
 * Finds where a product really ends within its joined blocks. A zip, GIF, JPEG or PNG, recognized
 * by its leading bytes, is cut right after its end structure. Anything else is cut after its last
 * non-NUL byte. Either way, only the last block can lose bytes.
 */
#include "ingest/receive/ProductTrimming.h"

#include "common/wire/EmwinPacket.h"

#include <QtEndian>

#include <optional>

namespace quellmark::ingest {

namespace {

const QByteArray ZipStart = QByteArrayLiteral("PK\x03\x04");
const QByteArray EmptyZipStart = QByteArrayLiteral("PK\x05\x06");
const QByteArray ZipEndRecord = QByteArrayLiteral("PK\x05\x06");
constexpr int ZipEndRecordSize = 22;
const QByteArray GifStart = QByteArrayLiteral("GIF8");
const QByteArray JpegStart = QByteArrayLiteral("\xFF\xD8\xFF");
const QByteArray JpegEnd = QByteArrayLiteral("\xFF\xD9");
const QByteArray PngStart = QByteArrayLiteral("\x89PNG\r\n\x1A\n");
const QByteArray PngEnd = QByteArrayLiteral("IEND");
constexpr int PngEndSize = 8; // "IEND" and its CRC

// The end of the last end-of-central-directory record whose comment fits in the bytes.
std::optional<qsizetype> zipEnd(const QByteArray &bytes)
{
    for (qsizetype at = bytes.lastIndexOf(ZipEndRecord); at >= 0;
         at = at == 0 ? -1 : bytes.lastIndexOf(ZipEndRecord, at - 1)) {
        // A hit too near the end to hold a whole record is skipped, and an earlier one is tried.
        if (at + ZipEndRecordSize > bytes.size())
            continue;
        // The end is the record's end plus the 16-bit length read little-endian at offset 20; a
        // record at 1000 with length 5, for example, ends at 1027.
        const qsizetype end = at + ZipEndRecordSize + qFromLittleEndian<quint16>(bytes.constData() + at + 20);
        if (end <= bytes.size())
            return end;
    }
    return std::nullopt;
}

std::optional<qsizetype> markerEnd(const QByteArray &bytes, const QByteArray &marker, int markerSize)
{
    const qsizetype at = bytes.lastIndexOf(marker);
    if (at < 0 || at + markerSize > bytes.size())
        return std::nullopt;
    return at + markerSize;
}

std::optional<qsizetype> typedEnd(const QByteArray &bytes)
{
    if (bytes.startsWith(ZipStart) || bytes.startsWith(EmptyZipStart))
        return zipEnd(bytes);
    if (bytes.startsWith(GifStart))
        return markerEnd(bytes, QByteArrayLiteral("\x3B"), 1);
    if (bytes.startsWith(JpegStart))
        return markerEnd(bytes, JpegEnd, JpegEnd.size());
    if (bytes.startsWith(PngStart))
        return markerEnd(bytes, PngEnd, PngEndSize);
    return std::nullopt;
}

} // namespace

QByteArray trimmedProduct(const QByteArray &blocks)
{
    // Only the last block is padding: the product is longer than all the blocks before it.
    const qsizetype lastBlockStart = std::max<qsizetype>(0, blocks.size() - EmwinPacket::BlockSize);
    const std::optional<qsizetype> end = typedEnd(blocks);
    // A type end that falls inside the full blocks cannot be the real end, so NUL stripping is
    // used instead.
    if (end && *end > lastBlockStart)
        return blocks.left(*end);
    qsizetype size = blocks.size();
    while (size > lastBlockStart && blocks.at(size - 1) == '\0')
        --size;
    return blocks.left(size);
}

} // namespace quellmark::ingest
