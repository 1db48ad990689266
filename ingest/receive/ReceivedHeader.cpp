#include "ingest/receive/ReceivedHeader.h"

#include "common/wire/EmwinPacket.h"

namespace quellmark::ingest {

namespace {

const QByteArray NameTag = QByteArrayLiteral("/PF");
const QByteArray NumberTag = QByteArrayLiteral("/PN");
const QByteArray TotalTag = QByteArrayLiteral("/PT");
const QByteArray ChecksumTag = QByteArrayLiteral("/CS");
const QByteArray DateTag = QByteArrayLiteral("/FD");
const QByteArray CompressedTag = QByteArrayLiteral("/DL");
// No field of a readable header has more digits: 99999 blocks, a checksum of 261120.
constexpr int MaxDigits = 6;

// The text of the field that starts at tag, up to the next tag or the end; null when the
// header does not hold tag at at.
QByteArray fieldAt(const QByteArray &text, qsizetype at, const QByteArray &tag, qsizetype *next)
{
    if (text.mid(at, tag.size()) != tag)
        return {};
    const qsizetype start = at + tag.size();
    qsizetype end = text.indexOf('/', start);
    if (end < 0)
        end = text.size();
    *next = end;
    return text.mid(start, end - start);
}

// A blank-padded decimal number; -1 for anything else.
qint32 numberIn(const QByteArray &field)
{
    const QByteArray digits = field.trimmed();
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return -1;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    return digits.toInt();
}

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
    QString name = QString::fromLatin1(text.mid(NameTag.size(), EmwinPacket::NameWidth));
    while (name.endsWith(u' '))
        name.chop(1);
    if (bytes.size() < ReceivedHeader::Size || bytes.mid(EmwinPacket::HeaderWidth, 2) != "\r\n")
        return fault(name, QStringLiteral("no line end after the header"));
    if (!text.startsWith(NameTag))
        return fault(name, QStringLiteral("no /PF field"));

    qsizetype at = NameTag.size() + EmwinPacket::NameWidth;
    qsizetype next = at;
    const QByteArray numberField = fieldAt(text, at, NumberTag, &next);
    at = next;
    const QByteArray totalField = fieldAt(text, at, TotalTag, &next);
    at = next;
    const QByteArray checksumField = fieldAt(text, at, ChecksumTag, &next);
    at = next;
    if (numberField.isNull() || totalField.isNull() || checksumField.isNull() || text.mid(at, 3) != DateTag)
        return fault(name, QStringLiteral("fields missing or out of order"));

    ReceivedHeader header;
    header.name = name;
    header.blockNumber = numberIn(numberField);
    header.blockTotal = numberIn(totalField);
    header.checksum = numberIn(checksumField);
    if (header.blockNumber < 0 || header.blockTotal < 0 || header.checksum < 0)
        return fault(name, QStringLiteral("a number field that is no number"));
    if (header.blockTotal < 1 || header.blockTotal > EmwinPacket::MaxBlockTotal)
        return fault(name, QStringLiteral("block total %1").arg(header.blockTotal));
    if (header.blockNumber < 1 || header.blockNumber > header.blockTotal)
        return fault(name, QStringLiteral("block %1 of %2").arg(header.blockNumber).arg(header.blockTotal));

    // The date runs to a "/DL" field or to the padding; a date holds no other slash-tag.
    const qsizetype dateStart = at + DateTag.size();
    qsizetype dateEnd = text.indexOf(CompressedTag, dateStart);
    if (dateEnd >= 0) {
        header.compressedLength = numberIn(text.mid(dateEnd + CompressedTag.size()));
        if (header.compressedLength < 1 || header.compressedLength > ReceivedHeader::MaxCompressedLength)
            return fault(name, QStringLiteral("compressed length out of range"));
    } else {
        dateEnd = text.size();
    }
    header.fileDate = EmwinPacket::parseFileDate(QString::fromLatin1(text.mid(dateStart, dateEnd - dateStart)));
    if (!header.fileDate.isValid())
        return fault(name, QStringLiteral("no readable file date"));
    header.plainHeader = text.left(dateEnd).leftJustified(EmwinPacket::HeaderWidth, ' ');
    return HeaderReading{true, header, {}};
}

} // namespace quellmark::ingest
