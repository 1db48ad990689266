/*
 * Runs scheduled callbacks in due order while advance moves the clock to its end.
 */
#include "tests/support/ManualClock.h"

#include <algorithm>

namespace quellmark {

ManualClock::ManualClock(const QDateTime &start)
    : m_now(start)
{
}

void ManualClock::callAfter(int milliseconds, const QObject *context, std::function<void()> callback)
{
    // Negative delays count as zero. hasContext tells a null context from one destroyed later,
    // which the QPointer turns to null.
    m_pending.append({m_now.addMSecs(std::max(0, milliseconds)), context, context != nullptr, std::move(callback)});
}

// A callback may schedule others; those that fall due before the end run too.
void ManualClock::advance(qint64 milliseconds)
{
    const QDateTime end = m_now.addMSecs(milliseconds);
    for (;;) {
        // min_element keeps the first of equal times, so ties run in scheduling order.
        const auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                           [](const Pending &a, const Pending &b) { return a.due < b.due; });
        if (next == m_pending.end() || next->due > end)
            break;
        // Copied and erased before the call, since the callback may append and invalidate the
        // iterator.
        const Pending due = *next;
        m_pending.erase(next);
        // Never moves backwards when setNow already passed the due time.
        m_now = std::max(m_now, due.due);
        if (!due.hasContext || due.context)
            due.callback();
    }
    m_now = end;
}

} // namespace quellmark
