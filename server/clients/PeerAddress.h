#pragma once

#include <QHostAddress>
#include <QString>

namespace quellmark::pellador {

// Dual-stack sockets show IPv4 peers as ::ffff:a.b.c.d; the server compares, lists and
// logs them as a.b.c.d.
QHostAddress unmappedAddress(const QHostAddress &address);
QString peerAddressText(const QHostAddress &address);

} // namespace quellmark::pellador
