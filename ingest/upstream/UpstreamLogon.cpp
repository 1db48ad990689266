/*
 * Builds the logon once, already inverted, and sends it through Send now and every RepeatMs. begin
 * and end each raise m_round, so a repeat timer from an earlier round finds the round changed and
 * stops.
 */
#include "ingest/upstream/UpstreamLogon.h"

#include "common/Clock.h"
#include "common/wire/InvertBytes.h"

namespace quellmark::ingest {

UpstreamLogon::UpstreamLogon(const QString &email, Send send, QObject *parent)
    : QObject(parent)
    , m_bytes(InvertBytes(text(email)))
    , m_send(std::move(send))
{
}

QByteArray UpstreamLogon::text(const QString &email)
{
    return QByteArrayLiteral("ByteBlast Client|NM-") + email.toLatin1() + QByteArrayLiteral("|V1");
}

void UpstreamLogon::begin()
{
    sendAndRepeat(++m_round);
}

void UpstreamLogon::sendAndRepeat(quint64 round)
{
    if (round != m_round)
        return;
    m_send(m_bytes);
    Clock::current().callAfter(RepeatMs, this, [this, round] { sendAndRepeat(round); });
}

} // namespace quellmark::ingest
