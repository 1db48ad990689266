#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quellmark::ingest {

// One ByteBlaster server to log on to: a host name, an IPv4 or an IPv6 address, and a port.
struct UpstreamServer
{
    // The client port a ByteBlaster server listens on unless an entry names another.
    static constexpr quint16 DefaultPort = 1000;

    QString host;
    quint16 port = DefaultPort;

    // "host:port", with an IPv6 address in brackets: "[::1]:2211".
    QString text() const;
    bool sameAs(const UpstreamServer &other) const;
};

// Bounds for what server lists and the store may hand over.
namespace ServerListLimits {
// Servers kept from server lists; further entries are cut.
constexpr qsizetype MaxLearnt = 64;
// A bracketed IPv6 address or a host name of 253 characters, with ":" and a port.
constexpr qsizetype MaxEntryLength = 261;
} // namespace ServerListLimits

// One entry: "host:port", "host", "[v6]:port", "[v6]" or a bare IPv6 address; nothing when
// the entry names no usable server.
std::optional<UpstreamServer> parseUpstreamServer(QStringView entry);

} // namespace quellmark::ingest
