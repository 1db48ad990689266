#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quellmark::ingest {

// One good block as taken from the line, with what its header says of the product.
struct ReceivedPacket
{
    QString name; // the name field without its trailing blanks
    qint32 blockNumber = 0;
    qint32 blockTotal = 0;
    QDateTime fileDate; // UTC
    QByteArray data;    // the 1024 bytes of the block
    // The block as a plain 1116-byte packet, as it goes on in feed datagrams; a compressed
    // frame is passed on inflated.
    QByteArray packet;

    QString blockText() const
    {
        return name + u' ' + QString::number(blockNumber) + u'/' + QString::number(blockTotal);
    }
};

} // namespace quellmark::ingest
