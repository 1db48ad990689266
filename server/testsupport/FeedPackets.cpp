/*
 * Builds feed input for tests. emwinPacket fills an EmwinPacket with one repeated byte and a fixed
 * UTC time stamp so the bytes repeat from run to run, and feedDatagram wraps a packet in a
 * FeedDatagram with its source, loss and sequence.
 */
#include "server/testsupport/FeedPackets.h"

#include "common/wire/EmwinPacket.h"
#include "common/wire/FeedDatagram.h"

#include <QTimeZone>

namespace quellmark::pellador {

QByteArray emwinPacket(const QByteArray &fileName, int block, int total, char fill)
{
    return EmwinPacket::build(EmwinPacket::nameField(QString::fromLatin1(fileName)), block, total,
                              QByteArray(EmwinPacket::BlockSize, fill),
                              QDateTime(QDate(2006, 8, 28), QTime(14, 11, 25), QTimeZone::utc()));
}

QByteArray feedDatagram(char source, int loss, int sequence, const QByteArray &packet)
{
    return FeedDatagram::build({source, loss, sequence, packet});
}

QByteArray feedDatagram(char source, int loss, int sequence)
{
    // With no packet given, this is block 1 of 3 of a fixed file name, filled with 'A'.
    return feedDatagram(source, loss, sequence, emwinPacket("ZFPSFOAL.TXT", 1, 3));
}

} // namespace quellmark::pellador
