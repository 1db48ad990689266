/*
 * Un-inverts each piece, passes any server lists it completes to the list sink first, then hands
 * the whole plain piece to the receiver.
 */
#include "ingest/upstream/UpstreamStream.h"

#include "common/wire/InvertBytes.h"

namespace quellmark::ingest {

UpstreamStream::UpstreamStream(PlainSink toReceiver, ListSink toServerList)
    : m_toReceiver(std::move(toReceiver))
    , m_toServerList(std::move(toServerList))
{
}

void UpstreamStream::feed(const QByteArray &inverted)
{
    const QByteArray plain = InvertBytes(inverted);
    for (const ServerListMessage &message : m_lists.feed(plain))
        m_toServerList(message);
    m_toReceiver(plain);
}

} // namespace quellmark::ingest
