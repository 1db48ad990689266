#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quellmark::ingest {

// A packet header as a receiver reads it, every field checked: a header that passes names
// one block of one product; any other is a damaged frame.
struct ReceivedHeader
{
    QString name; // the name field without its trailing blanks
    qint32 blockNumber = 0;
    qint32 blockTotal = 0;
    qint32 checksum = 0;
    QDateTime fileDate;
    // The length of the zlib data that stands in for the block after a "/DL" field; 0 for
    // a frame that carries its 1024 bytes as they are.
    qint32 compressedLength = 0;
    // The 78 header characters without a "/DL" field, blank-padded as a plain packet has them.
    QByteArray plainHeader;

    // The "/DL" variant holds a deflated block; a 1024-byte block never deflates to more than this.
    static constexpr qint32 MaxCompressedLength = 2048;
    // Header text and its CR LF.
    static constexpr int Size = 80;
};

struct HeaderReading
{
    bool readable = false;
    ReceivedHeader header;
    QString fault; // what is wrong, when not readable
};

// Reads the 80 bytes that follow a frame's six NUL bytes.
HeaderReading readHeader(const QByteArray &bytes);

} // namespace quellmark::ingest
