#pragma once

#include "common/wire/EmwinPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quellmark {

// Blocks first to last of a sample product of the given size, each a packet dated now.
inline QByteArray samplePackets(const QString &name, qsizetype size, char seed, qint32 first, qint32 last)
{
    QByteArray product(size, ' ');
    for (qsizetype i = 0; i < size; ++i)
        product[i] = char(seed + i % 23);
    const QDateTime date = QDateTime::currentDateTimeUtc();
    QByteArray stream;
    for (qint32 n = first; n <= last; ++n) {
        QByteArray block = product.mid(qsizetype(n - 1) * EmwinPacket::BlockSize, EmwinPacket::BlockSize);
        block.append(QByteArray(EmwinPacket::BlockSize - block.size(), '\0'));
        stream += EmwinPacket::build(EmwinPacket::nameField(name), n, EmwinPacket::blockTotal(size), block, date);
    }
    return stream;
}

} // namespace quellmark
