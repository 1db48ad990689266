#pragma once

#include "common/status/StatusSource.h"

namespace quellmark::pellador {

class PelladorServer;

// The server's status page figures, read from the state owners its windows render: the
// feed intake, the pending queue, the serving loop, the client list, the server lists and
// the host-master session.
class ServerStatus : public StatusSource
{
public:
    explicit ServerStatus(PelladorServer &server) : m_server(server) {}

    QJsonObject status() const override;
    // Per-client figures stay on the JSON side: one label set per client would grow with
    // every address that ever connected.
    QByteArray metrics() const override;
    QString pageResource() const override { return QStringLiteral(":/status/pellador.html"); }

private:
    PelladorServer &m_server;
};

} // namespace quellmark::pellador
