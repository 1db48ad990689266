/*
 * Counts the products written on the clock's current date and keeps the Kept newest names, newest
 * first.
 */
#include "ingest/receive/WrittenProducts.h"

#include "common/Clock.h"

namespace quellmark::ingest {

void WrittenProducts::note(const QString &name)
{
    const QDateTime now = Clock::current().now();
    if (now.date() != m_day) {
        m_day = now.date();
        m_count = 0;
    }
    ++m_count;
    m_last.prepend({name, now});
    if (m_last.size() > Kept)
        m_last.removeLast();
}

int WrittenProducts::today() const
{
    // If nothing was noted today, the count belongs to an earlier day, so it reads 0.
    return Clock::current().now().date() == m_day ? m_count : 0;
}

} // namespace quellmark::ingest
