#pragma once

#include "common/wire/FeedSender.h"

namespace quellmark::ingest {

struct ReceivedPacket;

// An ingest program's feed to the server as packet host: every good packet, in the order it
// came in, as a feed datagram with the program's source letter, the loss digits and the
// sequence, and the end of the feed at shutdown. Failures are logged once until a send works.
class PacketFeed
{
public:
    explicit PacketFeed(char source) : m_source(source) {}

    // Logs why when the feed cannot start; the program runs on without it.
    void start(const QString &address, quint16 port);
    void send(const ReceivedPacket &packet, int lossPercent);
    void finish();

    const FeedSender &sender() const { return m_sender; }

private:
    char m_source;
    FeedSender m_sender;
    int m_sequence = 1;
    bool m_failing = false;
};

} // namespace quellmark::ingest
