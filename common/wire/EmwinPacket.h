#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quellmark {

// The EMWIN block layout: six NUL bytes, a 78-character header, CR LF, 1024 data bytes,
// six NUL bytes. Receivers decode it to the byte, so every field has a fixed width.
namespace EmwinPacket {

constexpr int PacketSize = 1116;
constexpr int BlockSize = 1024;
constexpr int HeaderWidth = 78;
constexpr int NameWidth = 12;
constexpr int HeaderOffset = 6; // the header follows the frame's NUL bytes
constexpr qint32 MaxBlockTotal = 99999; // the "/PT" field holds a blank and five digits

// What a receiver reads from a packet's header to tell where the block belongs.
struct PacketHeader
{
    QString fileName; // the name field as sent, padding included
    qint32 blockNumber = 0;
    qint32 blockTotal = 0;
};

// The file name as broadcast: without its copy number and directory, upper case,
// padded or cut to 12 characters.
QString nameField(const QString &path);

// A blank (the sign position), the decimal number, blanks up to width, cut at width.
QString numberField(qint64 value, int width);

// United States form of a UTC time: "8/28/2006 2:11:25 PM", or the date alone at
// exactly midnight.
QString fileDateText(const QDateTime &utc);

// The UTC time a "/FD" field names, in the form fileDateText writes (a 24-hour time without
// AM or PM is taken too); an invalid time for any other text.
QDateTime parseFileDate(const QString &text);

qint32 blockTotal(qint64 fileSize);

// Sum of the block's bytes taken as unsigned values.
qint32 checksum(const QByteArray &block);

// One packet; data holds exactly BlockSize bytes.
QByteArray build(const QString &nameField, qint32 blockNumber, qint32 totalBlocks, const QByteArray &data,
                 const QDateTime &fileTimeUtc);

// True when the header opens with its file name field "/PF".
bool hasHeader(const QByteArray &packet);

// The header's name, block number and block total; nothing for a packet without "/PF".
// A number field that holds no number reads as 0.
std::optional<PacketHeader> parseHeader(const QByteArray &packet);

} // namespace EmwinPacket

} // namespace quellmark
