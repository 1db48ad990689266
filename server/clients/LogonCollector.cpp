/*
 * Collects each connection's first bytes until they form a complete logon, then judges them once.
 * A timer started by the first bytes judges again at the end of the window if more bytes came.
 * Each window's serial lets a stale timer tell that its logon is gone.
 */
#include "server/clients/LogonCollector.h"

#include "common/Clock.h"
#include "common/wire/InvertBytes.h"
#include "server/clients/ClientIdentification.h"

namespace quellmark::pellador {

LogonCollector::LogonCollector(std::function<void(int, const QByteArray &)> judge, QObject *parent)
    : QObject(parent)
    , m_judge(std::move(judge))
{
}

void LogonCollector::add(int id, const QByteArray &bytes)
{
    auto logon = m_logons.find(id);
    if (logon == m_logons.end()) {
        const quint64 serial = ++m_lastSerial;
        logon = m_logons.insert(id, {{}, 0, serial});
        Clock::current().callAfter(WindowMs, this, [this, id, serial] { windowEnded(id, serial); });
    }
    // Appends only what still fits: with 8000 bytes kept and 500 arriving, 192 are kept.
    logon->bytes.append(bytes.left(KeptBytes - logon->bytes.size()));
    if (logon->judged > 0 || !ClientIdentification::isComplete(InvertBytes(logon->bytes)))
        return;
    logon->judged = logon->bytes.size();
    // The judgement may close the connection, which forgets the logon.
    const QByteArray collected = logon->bytes;
    m_judge(id, collected);
}

void LogonCollector::forget(int id)
{
    m_logons.remove(id);
}

void LogonCollector::windowEnded(int id, quint64 serial)
{
    const auto logon = m_logons.constFind(id);
    // A serial mismatch means the logon was forgotten and the id reused, so this timer is stale.
    if (logon == m_logons.cend() || logon->serial != serial)
        return;
    const Logon ended = *logon;
    m_logons.erase(logon);
    if (ended.bytes.size() > ended.judged)
        m_judge(id, ended.bytes);
}

} // namespace quellmark::pellador
