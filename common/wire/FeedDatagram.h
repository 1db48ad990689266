#pragma once

#include <QByteArray>

#include <optional>

namespace quellmark {

// The datagrams that carry packets to the ByteBlaster server: source letter, loss
// percentage, sequence number 01 to 60, then the packet; "E0000" ends the feed.
namespace FeedDatagram {

constexpr int FirstSequence = 1;
constexpr int LastSequence = 60;

constexpr int LossOffset = 1;
constexpr int SequenceOffset = 3;
constexpr int DigitFieldWidth = 2;
constexpr int PacketOffset = 5;
constexpr int DatagramSize = 1121; // exactly one packet: clients find packets by their size
constexpr int EndOfFeedSize = 5;

struct Datagram
{
    char source = 'R'; // the feeding program: R the engine, S and I the ingest programs
    int lossPercent = 0;
    int sequence = FirstSequence;
    QByteArray packet;
};

QByteArray build(const Datagram &datagram);

// The engine's datagram: "R", loss "00", the sequence as two digits, the packet.
QByteArray forPacket(int sequence, const QByteArray &packet);

QByteArray endOfFeed();

// "E" and four digits: the feeding program has stopped.
bool isEndOfFeed(const QByteArray &datagram);

// A datagram of exactly one packet with digits in its number fields and a packet that
// opens with its header; nothing for anything else.
std::optional<Datagram> parse(const QByteArray &datagram);

// The sequence number that follows: 60 is followed by 1.
int nextSequence(int sequence);

} // namespace FeedDatagram

} // namespace quellmark
