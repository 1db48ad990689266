/*
 * Builds and reads EMWIN packets. build writes the tagged header fields with fixed-width numbers,
 * pads or cuts the header to 78 characters, and wraps the header, CR LF and the data between two
 * runs of NUL bytes. A 1024-byte block therefore gives 6 + 78 + 2 + 1024 + 6 = 1116 bytes. On the
 * reading side, parseHeader only checks for /PF at the header's offset, then reads the name and
 * the two block numbers leniently.
 */
#include "common/wire/EmwinPacket.h"

#include "common/wire/EmwinHeader.h"
#include "common/wire/StripCopyNumber.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quellmark {

namespace EmwinPacket {

namespace {

// The leading NUL run is exactly as long as the header's offset, so the header starts right after
// it.
constexpr int FrameNulCount = HeaderOffset;
constexpr int BlockNumberWidth = 6;
constexpr int BlockTotalWidth = 6;
// /CS needs room for a blank and six digits: a block of 1024 bytes of 255 sums to 261120.
constexpr int ChecksumWidth = 7;

} // namespace

QString nameField(const QString &path)
{
    // The copy number is stripped from the name alone, so that a period in a directory
    // name cannot take part of the path for an extension.
    const QString name = StripCopyNumber(path.mid(path.lastIndexOf(u'/') + 1));
    // The name is cut to 12 characters as well as padded, so a longer name loses its end.
    return name.toUpper().leftJustified(NameWidth, u' ', true);
}

QString numberField(qint64 value, int width)
{
    // 37 at width 6 gives " 37" followed by three blanks; a value with more than width - 1 digits
    // loses its last digits.
    return (u' ' + QString::number(value)).leftJustified(width, u' ', true);
}

QString fileDateText(const QDateTime &utc)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    const QString dateText = QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return dateText;
    // Hours 0 and 12 both show as 12, and hour 13 shows as 1 with PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1 %2:%3:%4 %5")
        .arg(dateText)
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QDateTime parseFileDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{2}):(\\d{2})(?: (AM|PM))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    // Without a time the captures are empty and toInt gives 0, so a bare date means midnight;
    // without AM or PM the hour is taken as 24-hour.
    int hour = match.captured(4).toInt();
    const QString half = match.captured(7);
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        // 12 AM becomes hour 0, 12 PM stays 12, and 1 PM becomes 13.
        hour = hour % 12 + (half == u"PM" ? 12 : 0);
    }
    const QTime time(hour, match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

qint32 blockTotal(qint64 fileSize)
{
    // Rounds up: 1024 bytes make 1 block, 1025 make 2, and 0 make 0.
    return qint32((fileSize + BlockSize - 1) / BlockSize);
}

qint32 checksum(const QByteArray &block)
{
    qint32 sum = 0;
    // Each byte is widened as unsigned, so bytes above 127 add their full value instead of a
    // negative one.
    for (const char byte : block)
        sum += static_cast<unsigned char>(byte);
    return sum;
}

QByteArray build(const QString &nameField, qint32 blockNumber, qint32 totalBlocks, const QByteArray &data,
                 const QDateTime &fileTimeUtc)
{
    const QString header = QLatin1StringView(EmwinHeader::NameTag) + nameField
        + QLatin1StringView(EmwinHeader::BlockNumberTag) + numberField(blockNumber, BlockNumberWidth)
        + QLatin1StringView(EmwinHeader::BlockTotalTag) + numberField(totalBlocks, BlockTotalWidth)
        + QLatin1StringView(EmwinHeader::ChecksumTag) + numberField(checksum(data), ChecksumWidth)
        + QLatin1StringView(EmwinHeader::FileDateTag) + fileDateText(fileTimeUtc);

    QByteArray packet(FrameNulCount, '\0');
    packet.reserve(PacketSize);
    // The header is encoded as Latin-1 and cut at 78 characters, so a long date text loses its
    // end.
    packet += header.leftJustified(HeaderWidth, u' ', true).toLatin1();
    packet += "\r\n";
    packet += data;
    packet += QByteArray(FrameNulCount, '\0');
    return packet;
}

bool hasHeader(const QByteArray &packet)
{
    // A packet too short to hold the tag gives a shorter slice, which never equals the tag.
    return packet.mid(HeaderOffset, EmwinHeader::NameTag.size()) == EmwinHeader::NameTag;
}

std::optional<PacketHeader> parseHeader(const QByteArray &packet)
{
    if (!hasHeader(packet))
        return std::nullopt;
    const QByteArray header = packet.mid(HeaderOffset, HeaderWidth);
    return PacketHeader{QString::fromLatin1(EmwinHeader::nameIn(header)),
                        EmwinHeader::lenientNumber(header, EmwinHeader::BlockNumberTag),
                        EmwinHeader::lenientNumber(header, EmwinHeader::BlockTotalTag)};
}

} // namespace EmwinPacket

} // namespace quellmark
