#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Times as the server benchmarks report them.
namespace BenchTiming {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The value below which the fraction of sorted values lies; 0 for none.
inline double percentile(const std::vector<double> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * fraction))];
}

} // namespace BenchTiming
