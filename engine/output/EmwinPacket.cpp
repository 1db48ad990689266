/*
 * Builds one framed packet from a block of file data. It writes a fixed-width text header naming
 * the file, the block number, the block total, a byte-sum checksum and the file date, then CRLF
 * and the data, with six NULs at each end. The field helpers pad or cut each value to a fixed
 * width so the header layout never shifts, and build puts the pieces together.
 */
#include "EmwinPacket.h"

#include "StripCopyNumber.h"

namespace EmwinPacket {

namespace {

constexpr int FrameNulCount = 6;
constexpr int BlockNumberWidth = 6;
constexpr int BlockTotalWidth = 6;
constexpr int ChecksumWidth = 7;

} // namespace

QString nameField(const QString &path)
{
    // The copy number is stripped from the name alone, so that a period in a directory
    // name cannot take part of the path for an extension.
    const QString name = StripCopyNumber(path.mid(path.lastIndexOf(u'/') + 1));
    return name.toUpper().leftJustified(NameWidth, u' ', true);
}

QString numberField(qint64 value, int width)
{
    // The field is a space and then the decimal digits, padded on the right and cut at width. For
    // example, 42 at width 6 gives " 42" followed by three spaces.
    return (u' ' + QString::number(value)).leftJustified(width, u' ', true);
}

QString fileDateText(const QDateTime &utc)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    // The date has no leading zeros. A time of exactly midnight gives the date alone, with no time
    // part.
    const QString dateText = QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return dateText;
    // Hours 0 and 12 both show as 12, and hour 13 shows as 1. With the minutes and seconds
    // zero-padded, 13:05:09 becomes "1:05:09 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1 %2:%3:%4 %5")
        .arg(dateText)
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

qint32 blockTotal(qint64 fileSize)
{
    // This rounds up: BlockSize bytes give 1 block, BlockSize + 1 bytes give 2, and an empty file
    // gives 0.
    return qint32((fileSize + BlockSize - 1) / BlockSize);
}

qint32 checksum(const QByteArray &block)
{
    qint32 sum = 0;
    // Each byte is added as 0 to 255, so bytes above 127 add to the sum rather than subtract from
    // it as signed chars would.
    for (const char byte : block)
        sum += static_cast<unsigned char>(byte);
    return sum;
}

QByteArray build(const QString &nameField, qint32 blockNumber, qint32 totalBlocks, const QByteArray &data,
                 const QDateTime &fileTimeUtc)
{
    const QString header = QStringLiteral("/PF") + nameField + QStringLiteral("/PN")
        + numberField(blockNumber, BlockNumberWidth) + QStringLiteral("/PT")
        + numberField(totalBlocks, BlockTotalWidth) + QStringLiteral("/CS")
        + numberField(checksum(data), ChecksumWidth) + QStringLiteral("/FD") + fileDateText(fileTimeUtc);

    QByteArray packet(FrameNulCount, '\0');
    packet.reserve(PacketSize);
    // The header is padded or cut to HeaderWidth, so the CRLF and the data always start at the
    // same offset after the leading NULs.
    packet += header.leftJustified(HeaderWidth, u' ', true).toLatin1();
    packet += "\r\n";
    packet += data;
    packet += QByteArray(FrameNulCount, '\0');
    return packet;
}

} // namespace EmwinPacket
