/*
 * Turns IPv4-mapped IPv6 peers into plain IPv4 addresses and leaves every other address unchanged.
 */
#include "server/clients/PeerAddress.h"

namespace quellmark::pellador {

QHostAddress unmappedAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

QString peerAddressText(const QHostAddress &address)
{
    return unmappedAddress(address).toString();
}

} // namespace quellmark::pellador
