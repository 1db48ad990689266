#pragma once

#include <QtGlobal>

#include <bitset>

namespace quellmark::ingest {

// The share of damaged frames among the last 100 seen, as the two loss digits of a feed
// datagram carry it.
class LossFigure
{
public:
    static constexpr int Window = 100;

    void add(bool damaged);
    // 0 to 99; 0 before the first frame.
    int percent() const;

private:
    std::bitset<Window> m_damaged;
    int m_next = 0;
    int m_seen = 0;
};

} // namespace quellmark::ingest
