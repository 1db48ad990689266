#pragma once

#include "common/wire/EmwinPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <zlib.h>

namespace quellmark::ingest {

// Packets as a sender puts them on the line, built the way the engine builds them.
namespace PacketStream {

inline QDateTime sentAt()
{
    return QDateTime(QDate(2026, 3, 2), QTime(14, 11, 25), QTimeZone::utc());
}

// Block n (1-based) of a product, with the block total of its size or the one given.
inline QByteArray packet(const QString &name, const QByteArray &product, qint32 n, const QDateTime &date = sentAt(),
                         qint32 total = 0)
{
    QByteArray block = product.mid(qsizetype(n - 1) * EmwinPacket::BlockSize, EmwinPacket::BlockSize);
    block.append(QByteArray(EmwinPacket::BlockSize - block.size(), '\0'));
    const qint32 blocks = total > 0 ? total : EmwinPacket::blockTotal(product.size());
    return EmwinPacket::build(EmwinPacket::nameField(name), n, blocks, block, date);
}

inline QList<QByteArray> packets(const QString &name, const QByteArray &product, const QDateTime &date = sentAt())
{
    QList<QByteArray> all;
    for (qint32 n = 1; n <= EmwinPacket::blockTotal(product.size()); ++n)
        all << packet(name, product, n, date);
    return all;
}

// The compressed form of a packet: "/DL" and the length of the zlib data after the date,
// then that data in place of the block.
inline QByteArray compressed(const QByteArray &plain, QByteArray zlibData = {})
{
    const QByteArray data = plain.mid(86, EmwinPacket::BlockSize);
    if (zlibData.isNull()) {
        zlibData.resize(qsizetype(compressBound(uLong(data.size()))));
        uLongf size = uLongf(zlibData.size());
        compress(reinterpret_cast<Bytef *>(zlibData.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                 uLong(data.size()));
        zlibData.resize(qsizetype(size));
    }
    QByteArray header = plain.mid(6, EmwinPacket::HeaderWidth);
    while (header.endsWith(' '))
        header.chop(1);
    header = (header + "/DL" + QByteArray::number(zlibData.size())).leftJustified(EmwinPacket::HeaderWidth, ' ');
    return QByteArray(6, '\0') + header + "\r\n" + zlibData + QByteArray(6, '\0');
}

// The packet with one bit of its block flipped, so that its checksum fails.
inline QByteArray damaged(QByteArray packet)
{
    packet[300] = char(packet.at(300) ^ 0x10);
    return packet;
}

// Some text of the given length that ends without NUL bytes.
inline QByteArray text(qsizetype size, char seed = 'A')
{
    QByteArray bytes(size, ' ');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 23);
    return bytes;
}

} // namespace PacketStream

} // namespace quellmark::ingest
