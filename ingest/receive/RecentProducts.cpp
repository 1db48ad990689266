/*
 * Remembers recently written products by name, file date and the SHA-256 digest of their bytes,
 * and drops entries once they are as old as the window. Both seen and note prune first, so a stale
 * entry never matches.
 */
#include "ingest/receive/RecentProducts.h"

#include "common/Clock.h"

#include <QCryptographicHash>

#include <algorithm>

namespace quellmark::ingest {

namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

RecentProducts::RecentProducts(qint64 windowMs)
    : m_windowMs(windowMs)
{
}

bool RecentProducts::seen(const AssembledProduct &product)
{
    forgetOld();
    const QByteArray digest = digestOf(product.bytes);
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &entry) {
        return entry.name == product.name && entry.fileDate == product.fileDate && entry.digest == digest;
    });
}

void RecentProducts::note(const AssembledProduct &product)
{
    forgetOld();
    m_entries << Entry{product.name, product.fileDate, digestOf(product.bytes), Clock::current().now()};
}

// Entries are noted in time order, so the old ones are at the front.
void RecentProducts::forgetOld()
{
    const QDateTime now = Clock::current().now();
    // An entry exactly windowMs old is dropped: with the default hour, a product noted at 10:00:00
    // is written again when it comes at 11:00:00.
    while (!m_entries.isEmpty() && m_entries.first().writtenAt.msecsTo(now) >= m_windowMs)
        m_entries.removeFirst();
}

} // namespace quellmark::ingest
