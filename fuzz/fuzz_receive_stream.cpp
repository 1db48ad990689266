// The packet stream a receiver or a ByteBlaster server delivers: frames found in any noise,
// headers and checksums read, compressed blocks inflated, products assembled from the blocks.
// The first byte sets the size of the pieces the stream arrives in.
#include "common/Clock.h"
#include "common/wire/EmwinPacket.h"
#include "fuzz/FuzzSupport.h"
#include "ingest/receive/ProductAssembly.h"
#include "ingest/receive/ReceivedHeader.h"
#include "ingest/receive/StreamDecoder.h"

#include <algorithm>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

// Time stands still: no input waits for a timeout, and no timer outlives its input.
class StillClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(1772460000); }
    // The callback is dropped, so no timeout the decoder or the assembly asks for ever fires, and
    // none can outlive this input.
    void callAfter(int, const QObject *, std::function<void()>) override {}
};

// This is the most the decoder may hold for one frame: the bytes before the header, the header
// itself, and the longest compressed body.
constexpr qsizetype FrameAtMost = EmwinPacket::HeaderOffset + ReceivedHeader::Size + ReceivedHeader::MaxCompressedLength;

// These are the properties every packet of a frame the decoder reports as good must have.
void checkPacket(const ReceivedPacket &packet)
{
    if (packet.packet.size() != EmwinPacket::PacketSize || packet.data.size() != EmwinPacket::BlockSize)
        FuzzSupport::fail("a good packet of another size");
    if (packet.packet.mid(86, EmwinPacket::BlockSize) != packet.data)
        FuzzSupport::fail("the packet does not carry the block");
    // The header is read again from the packet's own bytes, and a compressed length of 0 shows
    // that the packet carries the plain, inflated block.
    const HeaderReading reading = readHeader(packet.packet.mid(EmwinPacket::HeaderOffset, ReceivedHeader::Size));
    if (!reading.readable || reading.header.compressedLength != 0)
        FuzzSupport::fail("the plain packet of a good frame does not read back");
    if (reading.header.checksum != EmwinPacket::checksum(packet.data))
        FuzzSupport::fail("a good packet whose checksum does not hold");
    if (packet.blockNumber < 1 || packet.blockNumber > packet.blockTotal || !packet.fileDate.isValid())
        FuzzSupport::fail("a good packet with impossible header fields");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    // The clock is static, so the pointer handed to Clock::install stays valid after the function
    // returns. It is installed again on every run, before the empty-input return.
    static StillClock clock;
    Clock::install(&clock);
    if (size == 0)
        return 0;
    // Adding 1 to the first byte gives pieces of 1 to 256 bytes, never empty ones; for example, a
    // first byte of 0x0F gives 16-byte pieces.
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray stream = FuzzSupport::bytes(data + 1, size - 1);

    // The limits are small, at most 4 products of 8 blocks each, so fuzz-sized inputs reach them.
    AssemblyLimits limits;
    limits.maxProducts = 4;
    limits.maxProductSize = 8 * EmwinPacket::BlockSize;
    qint64 completed = 0;
    // The first callback has an empty body. The second runs for each finished product and checks
    // its size and name against the limits.
    ProductAssembly assembly(limits, [](const QString &, const QString &) {},
                             [&](const AssembledProduct &product) {
                                 ++completed;
                                 if (product.bytes.size() > limits.maxProductSize || product.name.isEmpty()
                                     || product.name.size() > EmwinPacket::NameWidth)
                                     FuzzSupport::fail("a completed product beyond its limits");
                             });
    StreamDecoder decoder;
    qint64 good = 0;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        for (const DecodedFrame &frame : decoder.feed(stream.mid(at, piece))) {
            // A frame without a packet is a damaged one; it is skipped, but it must still carry
            // text describing the damage.
            if (!frame.packet) {
                if (frame.damage.isEmpty())
                    FuzzSupport::fail("a damaged frame without its log text");
                continue;
            }
            ++good;
            checkPacket(*frame.packet);
            assembly.add(*frame.packet);
        }
        // The check runs only after a whole piece has been fed, so the bound allows one frame's
        // worth plus one piece.
        if (decoder.buffered() > FrameAtMost + piece)
            FuzzSupport::fail("the decoder holds more than a frame");
        if (assembly.inAssembly().size() > limits.maxProducts)
            FuzzSupport::fail("more products in assembly than the limit");
    }
    // Each completed product needs at least one good block, so the number of products cannot
    // exceed the number of good frames.
    if (completed > good)
        FuzzSupport::fail("more products than good blocks");
    return 0;
}
