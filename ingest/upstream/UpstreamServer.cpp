/*
 * Parses one server entry into a host and a port, and compares and prints servers. An entry is
 * accepted in one of three forms: a bracketed IPv6 address with an optional port, a bare IPv6
 * address, or a host name of ASCII letters, digits, ".", "-" and "_" with an optional port. The
 * port defaults to DefaultPort and must lie between 1 and 65535.
 */
#include "ingest/upstream/UpstreamServer.h"

#include "common/AddressWithPort.h"

#include <QHostAddress>

#include <algorithm>

namespace quellmark::ingest {

namespace {

constexpr qsizetype MaxHostLength = 253;

std::optional<quint16> portNumber(QStringView text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // A leading "+" is refused even where the number parses; "0" and "65536" fail the range check.
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+'))
        return std::nullopt;
    return quint16(port);
}

bool isIpv6Address(QStringView text)
{
    return QHostAddress(text.toString()).protocol() == QAbstractSocket::IPv6Protocol;
}

bool isHostName(QStringView text)
{
    if (text.isEmpty() || text.size() > MaxHostLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'-' || c == u'_';
    });
}

std::optional<UpstreamServer> server(QStringView host, std::optional<quint16> port)
{
    if (!port)
        return std::nullopt;
    return UpstreamServer{host.toString(), *port};
}

} // namespace

QString UpstreamServer::text() const
{
    return addressWithPort(host, port);
}

bool UpstreamServer::sameAs(const UpstreamServer &other) const
{
    // Hosts compare regardless of case, so "Example:1000" and "example:1000" are the same server.
    return port == other.port && host.compare(other.host, Qt::CaseInsensitive) == 0;
}

std::optional<UpstreamServer> parseUpstreamServer(QStringView entry)
{
    entry = entry.trimmed();
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        if (close < 0 || !isIpv6Address(entry.mid(1, close - 1)))
            return std::nullopt;
        // "[::1]:2211" leaves ":2211" as rest, and "[::1]" leaves it empty so the default port
        // applies; anything else after "]" is refused.
        const QStringView rest = entry.mid(close + 1);
        if (rest.isEmpty())
            return server(entry.mid(1, close - 1), UpstreamServer::DefaultPort);
        if (!rest.startsWith(u':'))
            return std::nullopt;
        return server(entry.mid(1, close - 1), portNumber(rest.mid(1)));
    }
    const qsizetype colons = entry.count(u':');
    // More than one colon can only be a bare IPv6 address, which carries no port: "::1" gives host
    // "::1" with port 1000.
    if (colons > 1)
        return isIpv6Address(entry) ? server(entry, UpstreamServer::DefaultPort) : std::nullopt;
    const qsizetype colon = entry.indexOf(u':');
    const QStringView host = colon < 0 ? entry : entry.left(colon);
    if (!isHostName(host))
        return std::nullopt;
    return server(host, colon < 0 ? std::optional<quint16>(UpstreamServer::DefaultPort) : portNumber(entry.mid(colon + 1)));
}

} // namespace quellmark::ingest
