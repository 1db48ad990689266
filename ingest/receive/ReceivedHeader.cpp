/*
 * Checks the fixed-width header that follows a frame's NUL bytes and turns it into a
 * ReceivedHeader, or into a reading that names the fault. The name is read before anything else
 * and kept in every fault reading, so the decoder's damage log can say which product a broken
 * frame claimed.
 */
#include "ingest/receive/ReceivedHeader.h"

#include "common/wire/EmwinHeader.h"
#include "common/wire/EmwinPacket.h"

namespace quellmark::ingest {

namespace {

HeaderReading fault(const QString &name, const QString &what)
{
    HeaderReading reading;
    reading.header.name = name;
    reading.fault = what;
    return reading;
}

} // namespace

HeaderReading readHeader(const QByteArray &bytes)
{
    const QByteArray text = bytes.left(EmwinPacket::HeaderWidth);
    // The name is taken before any check, so a header that fails later still carries it; the
    // trailing blanks that pad the name field are cut.
    QString name = QString::fromLatin1(EmwinHeader::nameIn(text));
    while (name.endsWith(u' '))
        name.chop(1);
    if (bytes.size() < ReceivedHeader::Size || bytes.mid(EmwinPacket::HeaderWidth, 2) != "\r\n")
        return fault(name, QStringLiteral("no line end after the header"));
    const EmwinHeader::StrictReading reading = EmwinHeader::readStrict(text);
    if (!reading.fields)
        return fault(name, reading.fault);
    const EmwinHeader::Fields &fields = *reading.fields;

    ReceivedHeader header;
    header.name = name;
    header.blockNumber = EmwinHeader::strictNumber(fields.blockNumber);
    header.blockTotal = EmwinHeader::strictNumber(fields.blockTotal);
    header.checksum = EmwinHeader::strictNumber(fields.checksum);
    if (header.blockNumber < 0 || header.blockTotal < 0 || header.checksum < 0)
        return fault(name, QStringLiteral("a number field that is no number"));
    // The total is checked before the block number so that the second message always shows a valid
    // total, for example "block 4 of 3" for block 4 of a three-block product.
    if (header.blockTotal < 1 || header.blockTotal > EmwinPacket::MaxBlockTotal)
        return fault(name, QStringLiteral("block total %1").arg(header.blockTotal));
    if (header.blockNumber < 1 || header.blockNumber > header.blockTotal)
        return fault(name, QStringLiteral("block %1 of %2").arg(header.blockNumber).arg(header.blockTotal));

    // Only a "/DL" header has this field; a plain one keeps compressedLength 0, which the decoder
    // takes as a block of BlockSize bytes.
    if (!fields.compressedLength.isNull()) {
        header.compressedLength = EmwinHeader::strictNumber(fields.compressedLength);
        if (header.compressedLength < 1 || header.compressedLength > ReceivedHeader::MaxCompressedLength)
            return fault(name, QStringLiteral("compressed length out of range"));
    }
    header.fileDate = EmwinPacket::parseFileDate(QString::fromLatin1(fields.fileDate));
    if (!header.fileDate.isValid())
        return fault(name, QStringLiteral("no readable file date"));
    // Cutting at plainLength drops the "/DL" field, and padding with blanks to HeaderWidth gives
    // the header a plain packet carries, so a compressed frame is passed on like a plain one.
    header.plainHeader = text.left(fields.plainLength).leftJustified(EmwinPacket::HeaderWidth, ' ');
    return HeaderReading{true, header, {}};
}

} // namespace quellmark::ingest
