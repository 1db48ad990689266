#pragma once

#include "common/wire/EmwinPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QtEndian>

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

// Two products whose blocks the tests interleave: A has three blocks, B two.
inline const QString NameA = QStringLiteral("ZFPOAXNE.TXT");
inline const QByteArray ProductA = text(2500, 'A');
inline const QString NameB = QStringLiteral("WFUSFOCA.TXT");
inline const QByteArray ProductB = text(1500, 'a');

inline QByteArray a(qint32 n, const QDateTime &date = sentAt(), qint32 total = 0)
{
    return packet(NameA, ProductA, n, date, total);
}

inline QByteArray b(qint32 n)
{
    return packet(NameB, ProductB, n);
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A stored (uncompressed) archive of one member, laid out as zip tools write it. Its end
// record closes with the comment length, two NUL bytes when there is no comment.
inline QByteArray zipArchive(const QByteArray &member, const QByteArray &comment = {})
{
    const QByteArray name = "A.TXT";
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(member.constData()), uInt(member.size())));
    const QByteArray local = QByteArray("PK\x03\x04", 4) + le16(10) + le16(0) + le16(0) + le16(0) + le16(0) + le32(crc)
        + le32(quint32(member.size())) + le32(quint32(member.size())) + le16(quint16(name.size())) + le16(0) + name
        + member;
    const QByteArray central = QByteArray("PK\x01\x02", 4) + le16(20) + le16(10) + le16(0) + le16(0) + le16(0)
        + le16(0) + le32(crc) + le32(quint32(member.size())) + le32(quint32(member.size()))
        + le16(quint16(name.size())) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0) + le32(0) + name;
    const QByteArray end = QByteArray("PK\x05\x06", 4) + le16(0) + le16(0) + le16(1) + le16(1)
        + le32(quint32(central.size())) + le32(quint32(local.size())) + le16(quint16(comment.size())) + comment;
    return local + central + end;
}

} // namespace PacketStream

} // namespace quellmark::ingest
