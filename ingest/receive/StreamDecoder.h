#pragma once

#include "ingest/receive/ReceivedPacket.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace quellmark::ingest {

// What one frame of the stream gave: a good block, or a damaged one that is never used.
struct DecodedFrame
{
    std::optional<ReceivedPacket> packet;
    QString damage; // the log text of a damaged frame: the name and block it claimed
};

// Turns the packet stream of a receiver or a ByteBlaster server (once un-inverted) back into
// blocks. A frame is found by six NUL bytes and "/PF"; whatever lies between frames is
// skipped, so that noise, half packets and a dropped or added byte lose one packet at most.
// The stream may arrive in pieces of any size; what waits for its next piece stays bounded
// by one frame.
class StreamDecoder
{
public:
    QList<DecodedFrame> feed(const QByteArray &bytes);

    // Bytes kept for the next piece.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qsizetype m_needed = 0; // bytes the frame at the buffer's start still waits for
};

} // namespace quellmark::ingest
