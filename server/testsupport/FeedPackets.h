#pragma once

#include <QByteArray>

namespace quellmark::pellador {

// An EMWIN packet as the engine builds it: six NULs, the 78-character header, CR LF,
// 1024 data bytes (filled with fill) and six NULs.
QByteArray emwinPacket(const QByteArray &fileName, int block, int total, char fill = 'A');

// A feed datagram: source letter, two loss digits, two sequence digits, then the packet.
QByteArray feedDatagram(char source, int loss, int sequence, const QByteArray &packet);
QByteArray feedDatagram(char source, int loss, int sequence);

} // namespace quellmark::pellador
