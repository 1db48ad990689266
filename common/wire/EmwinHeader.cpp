/*
 * Reads the fields of an EMWIN header in two ways. readStrict walks the tags in their one fixed
 * order, with each fieldAt call starting where the previous field ended, and fails as soon as a
 * tag is not where it must be. strictNumber then vets a single number field. lenientNumber instead
 * searches the whole header for a tag and takes whatever digits follow it, so a damaged header
 * still yields a number.
 */
#include "common/wire/EmwinHeader.h"

#include "common/wire/EmwinPacket.h"

namespace quellmark {

namespace EmwinHeader {

namespace {

// No field of a readable header has more digits: 99999 blocks, a checksum of 261120.
constexpr int MaxDigits = 6;

// The text of the field that starts at tag, up to the next slash or the end; null when
// the header does not hold tag at at.
QByteArray fieldAt(const QByteArray &header, qsizetype at, const QByteArray &tag, qsizetype *next)
{
    // A slice past the end is shorter than the tag, so a truncated header fails here rather than
    // reading out of range.
    if (header.mid(at, tag.size()) != tag)
        return {};
    const qsizetype start = at + tag.size();
    qsizetype end = header.indexOf('/', start);
    if (end < 0)
        end = header.size();
    *next = end;
    return header.mid(start, end - start);
}

} // namespace

QByteArray nameIn(const QByteArray &header)
{
    // Takes the 12 characters after /PF without checking that the header actually opens with /PF.
    return header.mid(NameTag.size(), EmwinPacket::NameWidth);
}

StrictReading readStrict(const QByteArray &header)
{
    if (!header.startsWith(NameTag))
        return {std::nullopt, QStringLiteral("no /PF field")};

    Fields fields;
    // Skips the tag and the whole 12-character name field, whatever the name holds.
    qsizetype at = NameTag.size() + EmwinPacket::NameWidth;
    qsizetype next = at;
    fields.blockNumber = fieldAt(header, at, BlockNumberTag, &next);
    at = next;
    fields.blockTotal = fieldAt(header, at, BlockTotalTag, &next);
    at = next;
    fields.checksum = fieldAt(header, at, ChecksumTag, &next);
    at = next;
    if (fields.blockNumber.isNull() || fields.blockTotal.isNull() || fields.checksum.isNull()
        || header.mid(at, FileDateTag.size()) != FileDateTag)
        return {std::nullopt, QStringLiteral("fields missing or out of order")};

    const qsizetype dateStart = at + FileDateTag.size();
    // The date contains slashes, so it runs to /DL or to the end of the header rather than to the
    // next slash.
    const qsizetype compressedAt = header.indexOf(CompressedTag, dateStart);
    fields.plainLength = compressedAt >= 0 ? compressedAt : header.size();
    fields.fileDate = header.mid(dateStart, fields.plainLength - dateStart);
    if (compressedAt >= 0)
        fields.compressedLength = header.mid(compressedAt + CompressedTag.size());
    return {fields, {}};
}

qint32 strictNumber(const QByteArray &field)
{
    const QByteArray digits = field.trimmed();
    // Blanks are trimmed first, so " 1024 " gives 1024, while "12a" and "1234567" each give -1.
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return -1;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    return digits.toInt();
}

qint32 lenientNumber(const QByteArray &header, const QByteArray &tag)
{
    // Only the first occurrence of the tag counts.
    const qsizetype at = header.indexOf(tag);
    if (at < 0)
        return 0;
    qsizetype end = at + tag.size();
    while (end < header.size() && header.at(end) == ' ')
        ++end;
    const qsizetype start = end;
    // A single minus sign is kept, so " -5" reads as -5; a tag followed by a letter gives an empty
    // slice, which toInt turns into 0.
    if (end < header.size() && header.at(end) == '-')
        ++end;
    while (end < header.size() && header.at(end) >= '0' && header.at(end) <= '9')
        ++end;
    return header.mid(start, end - start).toInt();
}

} // namespace EmwinHeader

} // namespace quellmark
