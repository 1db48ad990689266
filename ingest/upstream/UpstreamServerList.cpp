/*
 * Keeps the configured servers, parsed and without duplicates in entry order, and a separate list
 * of learnt servers that is replaced as a whole; inOrder joins the two. setConfigured removes
 * learnt servers it now lists, and learn skips configured ones, so the two lists never overlap.
 */
#include "ingest/upstream/UpstreamServerList.h"

#include <algorithm>

namespace quellmark::ingest {

namespace {

const QString Source = QStringLiteral("Upstream");

bool listed(const QList<UpstreamServer> &servers, const UpstreamServer &server)
{
    return std::any_of(servers.begin(), servers.end(), [&](const UpstreamServer &s) { return s.sameAs(server); });
}

QStringList entriesOf(const QString &text)
{
    return text.split(u'|', Qt::SkipEmptyParts);
}

} // namespace

UpstreamServerList::UpstreamServerList(ReceiveLog log)
    : m_log(std::move(log))
{
}

void UpstreamServerList::setConfigured(const QString &servers)
{
    m_configured.clear();
    for (const QString &entry : entriesOf(servers)) {
        if (entry.trimmed().isEmpty())
            continue;
        const std::optional<UpstreamServer> server = parseUpstreamServer(entry);
        if (!server) {
            // Logs at most MaxEntryLength characters of the bad entry.
            m_log(Source, QStringLiteral("Servers: \"%1\" names no server, left out").arg(entry.left(ServerListLimits::MaxEntryLength)));
            continue;
        }
        if (!listed(m_configured, *server))
            m_configured.append(*server);
    }
    m_learnt.removeIf([this](const UpstreamServer &server) { return listed(m_configured, server); });
}

bool UpstreamServerList::learn(const QStringList &entries, qsizetype alreadyCut)
{
    QList<UpstreamServer> learnt;
    qsizetype cut = alreadyCut;
    for (const QString &entry : entries) {
        // Only entries longer than MaxEntryLength, and those arriving after MaxLearnt are kept,
        // count as cut; unparsable entries, configured servers and repeats are dropped without
        // counting.
        if (entry.size() > ServerListLimits::MaxEntryLength || learnt.size() == ServerListLimits::MaxLearnt) {
            ++cut;
            continue;
        }
        const std::optional<UpstreamServer> server = parseUpstreamServer(entry);
        if (server && !listed(m_configured, *server) && !listed(learnt, *server))
            learnt.append(*server);
    }
    if (cut > 0)
        m_log(Source, QStringLiteral("Server list cut: %1 entries too many or too long").arg(cut));
    // A list that names nothing new leaves the learnt servers as they are.
    if (learnt.isEmpty())
        return false;
    // Order counts, so the same servers in another order is a change; an identical list is still
    // assigned but returns false.
    const bool changed = learnt.size() != m_learnt.size()
        || !std::equal(learnt.begin(), learnt.end(), m_learnt.begin(),
                       [](const UpstreamServer &a, const UpstreamServer &b) { return a.sameAs(b); });
    m_learnt = learnt;
    return changed;
}

QString UpstreamServerList::learntText() const
{
    QStringList texts;
    for (const UpstreamServer &server : m_learnt)
        texts.append(server.text());
    return texts.join(u'|');
}

void UpstreamServerList::restoreLearnt(const QString &text)
{
    // Goes through learn, so stored entries obey the same bounds and configured servers are left
    // out; if no new server results, the learnt list stays as it is.
    learn(entriesOf(text));
}

} // namespace quellmark::ingest
