#pragma once

#include <QHostAddress>
#include <QString>

namespace quellmark::pellador {

// Dual-stack sockets show IPv4 peers as ::ffff:a.b.c.d; the server compares, lists and
// logs them as a.b.c.d.
QHostAddress unmappedAddress(const QHostAddress &address);
QString peerAddressText(const QHostAddress &address);

// An address text and a port as one text; an IPv6 address goes in brackets, so that the
// port is not read as part of it ("[2001:db8::5]:1000"). Names and IPv4 addresses stay as
// they are ("203.0.113.5:1000").
QString addressWithPort(const QString &address, int port);

} // namespace quellmark::pellador
