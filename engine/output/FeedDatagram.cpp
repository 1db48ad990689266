/*
 * Frames packets for the feed with a fixed prefix and a two-digit sequence, gives the fixed end
 * marker, and wraps the sequence around.
 */
#include "FeedDatagram.h"

namespace FeedDatagram {

QByteArray forPacket(int sequence, const QByteArray &packet)
{
    return QByteArrayLiteral("R00") + QByteArray::number(sequence).rightJustified(2, '0') + packet;
}

QByteArray endOfFeed()
{
    return QByteArrayLiteral("E0000");
}

int nextSequence(int sequence)
{
    return sequence >= LastSequence ? FirstSequence : sequence + 1;
}

} // namespace FeedDatagram
