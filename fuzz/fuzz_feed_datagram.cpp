// Datagrams on the packet feed: the end-of-feed mark, the datagram layout and the packet
// header inside it, and what the feed intake queues of them.
#include "common/wire/EmwinPacket.h"
#include "common/wire/FeedDatagram.h"
#include "server/core/FeedIntake.h"
#include "fuzz/FuzzSupport.h"
#include "common/LabelBoard.h"
#include "server/core/ServerSettings.h"

using namespace quellmark;
using namespace quellmark::pellador;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    const QByteArray datagram = FuzzSupport::bytes(data, size);

    // The parse rejects some bytes, but every datagram it does accept must pass the three checks
    // below, whatever the input was.
    const std::optional<FeedDatagram::Datagram> parsed = FeedDatagram::parse(datagram);
    if (parsed) {
        if (parsed->packet.size() != EmwinPacket::PacketSize)
            FuzzSupport::fail("a parsed datagram holds a packet of another size");
        if (!EmwinPacket::parseHeader(parsed->packet))
            FuzzSupport::fail("a parsed datagram's packet has no header");
        if (parsed->lossPercent < 0 || parsed->lossPercent > 99 || parsed->sequence < 0 || parsed->sequence > 99)
            FuzzSupport::fail("a two-digit field out of range");
    }
    // The whole datagram also goes straight to parseHeader, so the header reader meets arbitrary
    // bytes as well as packets the datagram parse cut out.
    const std::optional<EmwinPacket::PacketHeader> header = EmwinPacket::parseHeader(datagram);
    if (header && header->fileName.size() > EmwinPacket::NameWidth)
        FuzzSupport::fail("a name field wider than its width");

    // A fresh intake, queue and label board are built for each input, so nothing queued by an
    // earlier run is counted here.
    ServerSettings settings = ServerSettings::defaults();
    PendingQueue queue;
    LabelBoard labels;
    FeedIntake intake(settings, queue, labels);
    // Accepting the same datagram twice must queue it twice: a repeat is not dropped, and a
    // rejected datagram queues nothing. A parsed input therefore expects 2 and an unparsed one 0.
    intake.accept(datagram);
    intake.accept(datagram);
    const qsizetype expected = parsed ? 2 : 0;
    if (queue.size() != expected)
        FuzzSupport::fail("the intake queued other than each accepted packet");
    for (const QByteArray &packet : std::as_const(queue)) {
        if (packet.size() != EmwinPacket::PacketSize)
            FuzzSupport::fail("a queued packet of another size");
    }
    return 0;
}
