#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quellmark {

// The fields of a packet's 78-character header and the two ways to read them: strictly,
// as a receiver that must tell a damaged frame, and leniently, as a server that only sorts
// blocks and passes every packet on.
namespace EmwinHeader {

inline const QByteArray NameTag = QByteArrayLiteral("/PF");
inline const QByteArray BlockNumberTag = QByteArrayLiteral("/PN");
inline const QByteArray BlockTotalTag = QByteArrayLiteral("/PT");
inline const QByteArray ChecksumTag = QByteArrayLiteral("/CS");
inline const QByteArray FileDateTag = QByteArrayLiteral("/FD");
inline const QByteArray CompressedTag = QByteArrayLiteral("/DL");

// The name field's characters as sent, padding included; it stands right after "/PF".
QByteArray nameIn(const QByteArray &header);

// The texts of the fields after their tags.
struct Fields
{
    QByteArray blockNumber;
    QByteArray blockTotal;
    QByteArray checksum;
    QByteArray fileDate;
    QByteArray compressedLength; // null without a "/DL" field
    // Where the header ends without its "/DL" field: the whole header when it has none.
    qsizetype plainLength = 0;
};

struct StrictReading
{
    std::optional<Fields> fields;
    QString fault; // what is wrong, when there are no fields
};

// The fields in their one order: "/PF" and the name, "/PN", "/PT", "/CS", "/FD" and the
// date, then "/DL" when the block is compressed. A number field runs to the next slash;
// the date, which holds slashes, to "/DL" or the end.
StrictReading readStrict(const QByteArray &header);

// A blank-padded decimal number of at most six digits; -1 for anything else.
qint32 strictNumber(const QByteArray &field);

// The number after the first tag in the header wherever it stands, blanks before it
// skipped, as far as its digits go; 0 without a tag or a number.
qint32 lenientNumber(const QByteArray &header, const QByteArray &tag);

} // namespace EmwinHeader

} // namespace quellmark
