#include "ingest/receive/StreamDecoder.h"

#include "common/wire/EmwinHeader.h"
#include "common/wire/EmwinPacket.h"
#include "ingest/receive/ReceivedHeader.h"

#include <zlib.h>

#include <algorithm>

namespace quellmark::ingest {

namespace {

const QByteArray FrameStart = QByteArray(EmwinPacket::HeaderOffset, '\0') + EmwinHeader::NameTag;
constexpr int DataOffset = EmwinPacket::HeaderOffset + ReceivedHeader::Size;

// The block that zlib data inflates to; null unless it is one whole stream of exactly
// BlockSize bytes.
QByteArray inflateBlock(const QByteArray &compressed)
{
    QByteArray block(EmwinPacket::BlockSize + 1, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(block.data());
    stream.avail_out = uInt(block.size());
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != uLong(EmwinPacket::BlockSize))
        return {};
    block.chop(1);
    return block;
}

QString damageText(const ReceivedHeader &header, const QString &what)
{
    return QStringLiteral("Damaged packet %1 %2/%3 %4")
        .arg(header.name)
        .arg(header.blockNumber)
        .arg(header.blockTotal)
        .arg(what);
}

DecodedFrame damaged(const QString &text)
{
    return DecodedFrame{std::nullopt, text};
}

} // namespace

QList<DecodedFrame> StreamDecoder::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    QList<DecodedFrame> frames;
    // A frame that waits for the rest of its bytes is not read again before they are in.
    if (m_buffer.size() < m_needed)
        return frames;
    m_needed = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = m_buffer.indexOf(FrameStart, pos);
        if (start < 0) {
            // Only the tail that may begin the next frame start is worth keeping.
            pos = std::max(pos, m_buffer.size() - (FrameStart.size() - 1));
            break;
        }
        if (m_buffer.size() - start < DataOffset) {
            pos = start;
            m_needed = DataOffset;
            break;
        }
        const HeaderReading reading = readHeader(m_buffer.mid(start + EmwinPacket::HeaderOffset, ReceivedHeader::Size));
        const ReceivedHeader &header = reading.header;
        if (!reading.readable) {
            frames << damaged(QStringLiteral("Damaged packet header %1: %2").arg(header.name, reading.fault));
            pos = start + 1;
            continue;
        }
        const qint32 length = header.compressedLength > 0 ? header.compressedLength : EmwinPacket::BlockSize;
        if (m_buffer.size() - start < DataOffset + length) {
            pos = start;
            m_needed = DataOffset + length;
            break;
        }
        // A damaged frame is left after its frame start only: a byte lost inside it moves
        // the next frame into what this one counted as its data.
        const QByteArray payload = m_buffer.mid(start + DataOffset, length);
        const QByteArray data = header.compressedLength > 0 ? inflateBlock(payload) : payload;
        if (data.isNull()) {
            frames << damaged(damageText(header, QStringLiteral("does not inflate")));
            pos = start + 1;
            continue;
        }
        if (EmwinPacket::checksum(data) != header.checksum) {
            frames << damaged(damageText(header, QStringLiteral("checksum")));
            pos = start + 1;
            continue;
        }
        const QByteArray frameEnd(EmwinPacket::HeaderOffset, '\0');
        ReceivedPacket packet{header.name, header.blockNumber, header.blockTotal, header.fileDate, data,
                              frameEnd + header.plainHeader + "\r\n" + data + frameEnd};
        frames << DecodedFrame{packet, {}};
        pos = start + DataOffset + length;
    }
    m_buffer.remove(0, pos);
    return frames;
}

} // namespace quellmark::ingest
