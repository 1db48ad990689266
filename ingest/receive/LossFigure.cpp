#include "ingest/receive/LossFigure.h"

#include <algorithm>

namespace quellmark::ingest {

void LossFigure::add(bool damaged)
{
    m_damaged[size_t(m_next)] = damaged;
    m_next = (m_next + 1) % Window;
    m_seen = std::min(m_seen + 1, Window);
}

int LossFigure::percent() const
{
    if (m_seen == 0)
        return 0;
    // A line that delivers nothing whole still has two digits to say so.
    return std::min(int(m_damaged.count() * 100 / size_t(m_seen)), 99);
}

} // namespace quellmark::ingest
