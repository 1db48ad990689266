#pragma once

#include "ingest/receive/ReceiveLog.h"
#include "ingest/upstream/UpstreamServer.h"

#include <QStringList>

namespace quellmark::ingest {

// The servers to log on to: the configured ones (the `Servers` value) in their order, then
// the ones upstream server lists named. What lists hand over stays bounded.
class UpstreamServerList
{
public:
    explicit UpstreamServerList(ReceiveLog log = activityLog());

    // "host:port" entries separated by "|"; an entry that names no server is logged and left out.
    void setConfigured(const QString &servers);
    QList<UpstreamServer> configured() const { return m_configured; }
    QList<UpstreamServer> learnt() const { return m_learnt; }

    // The order to try: the configured servers, then the learnt ones.
    QList<UpstreamServer> inOrder() const { return m_configured + m_learnt; }

    // The servers a server list named replace the learnt ones. Entries beyond the bounds
    // (with `alreadyCut` more that the list's reader dropped) cost one log line. A list
    // that names no new server changes nothing. True when the learnt servers changed.
    bool learn(const QStringList &entries, qsizetype alreadyCut = 0);

    // The learnt servers in the form of the `Servers` value, for the store, and back.
    QString learntText() const;
    void restoreLearnt(const QString &text);

private:
    ReceiveLog m_log;
    QList<UpstreamServer> m_configured;
    QList<UpstreamServer> m_learnt;
};

} // namespace quellmark::ingest
