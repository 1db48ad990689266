#pragma once

#include <QByteArray>

// The datagrams that carry packets to the ByteBlaster server: source letter, loss
// percentage, sequence number 01 to 60, then the packet; "E0000" ends the feed.
namespace FeedDatagram {

constexpr int FirstSequence = 1;
constexpr int LastSequence = 60;

// The engine's datagram: "R", loss "00", the sequence as two digits, the packet.
QByteArray forPacket(int sequence, const QByteArray &packet);

QByteArray endOfFeed();

// The sequence number that follows: 60 is followed by 1.
int nextSequence(int sequence);

} // namespace FeedDatagram
