#pragma once

#include "ingest/upstream/ServerListReader.h"

#include <functional>

namespace quellmark::ingest {

// What an upstream ByteBlaster server sends, as it arrives: un-inverted, the server list
// messages taken out for the server list, and the stream handed on for its packet frames.
// The stream goes on whole: a list lies between frames, where the frame search passes over
// it, so a product whose text happens to read like a list loses nothing.
class UpstreamStream
{
public:
    using PlainSink = std::function<void(const QByteArray &plain)>;
    using ListSink = std::function<void(const ServerListMessage &message)>;

    UpstreamStream(PlainSink toReceiver, ListSink toServerList);

    void feed(const QByteArray &inverted);
    // A new connection: nothing of a list from the last one carries over.
    void restart() { m_lists = {}; }

    qsizetype buffered() const { return m_lists.buffered(); }

private:
    PlainSink m_toReceiver;
    ListSink m_toServerList;
    ServerListReader m_lists;
};

} // namespace quellmark::ingest
