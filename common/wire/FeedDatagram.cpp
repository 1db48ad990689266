/*
 * Frames packets for the feed: a source letter, a two-digit loss field and a two-digit sequence
 * field, then the packet, so a 1116-byte packet makes a 1121-byte datagram. parse accepts only
 * that exact size, with digits in both fields and a packet that opens with /PF. The five-byte
 * end-of-feed marker is recognised by its size and form.
 */
#include "common/wire/FeedDatagram.h"

#include "common/wire/EmwinPacket.h"

namespace quellmark {

namespace FeedDatagram {

namespace {

bool isDigits(const QByteArray &text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text.at(i) < '0' || text.at(i) > '9')
            return false;
    }
    return true;
}

QByteArray digitField(int value)
{
    // Values from 0 to 99 keep the two-digit width; 7 becomes "07".
    return QByteArray::number(value).rightJustified(DigitFieldWidth, '0');
}

int digitValue(const QByteArray &datagram, qsizetype from)
{
    // Relies on the caller having already checked that both characters are digits.
    return (datagram.at(from) - '0') * 10 + (datagram.at(from + 1) - '0');
}

} // namespace

QByteArray build(const Datagram &datagram)
{
    return datagram.source + digitField(datagram.lossPercent) + digitField(datagram.sequence) + datagram.packet;
}

QByteArray forPacket(int sequence, const QByteArray &packet)
{
    return build({'R', 0, sequence, packet});
}

QByteArray endOfFeed()
{
    return QByteArrayLiteral("E0000");
}

bool isEndOfFeed(const QByteArray &datagram)
{
    return datagram.size() == EndOfFeedSize && datagram.at(0) == 'E' && isDigits(datagram, 1, EndOfFeedSize - 1);
}

std::optional<Datagram> parse(const QByteArray &datagram)
{
    if (datagram.size() != DatagramSize || !isDigits(datagram, LossOffset, PacketOffset - LossOffset))
        return std::nullopt;
    const QByteArray packet = datagram.mid(PacketOffset);
    if (!EmwinPacket::hasHeader(packet))
        return std::nullopt;
    return Datagram{datagram.at(0), digitValue(datagram, LossOffset), digitValue(datagram, SequenceOffset), packet};
}

int nextSequence(int sequence)
{
    // Any value at or above 60 wraps to 1, while 59 is followed by 60.
    return sequence >= LastSequence ? FirstSequence : sequence + 1;
}

} // namespace FeedDatagram

} // namespace quellmark
