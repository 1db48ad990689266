/*
 * Keeps a pause per failed path that grows with each repeated failure, until the path is
 * forgotten.
 */
#include "engine/queues/SetAsideFiles.h"

#include "engine/queues/NativeFiles.h"

#include <algorithm>

namespace quellmark::kestrova {

namespace {

constexpr qint64 FirstPauseMs = 1000;
constexpr qint64 LongestPauseMs = 60000;

} // namespace

bool SetAsideFiles::isResting(const QByteArray &path, const QDateTime &now) const
{
    const auto it = m_files.constFind(path);
    return it != m_files.cend() && now < it->nextAttempt;
}

bool SetAsideFiles::setAside(const QByteArray &path, const QDateTime &now)
{
    const auto it = m_files.find(path);
    if (it == m_files.end()) {
        // A first failure gets no pause. nextAttempt is now, so isResting is already false at the
        // next call.
        m_files.insert(path, Pause{now, 0});
        return true;
    }
    // A pause of 0 doubled is clamped up to 1000. Later failures give 2000, 4000 and so on, until
    // a doubling to 64000 is held at 60000.
    it->milliseconds = std::clamp(it->milliseconds * 2, FirstPauseMs, LongestPauseMs);
    it->nextAttempt = now.addMSecs(it->milliseconds);
    return false;
}

void SetAsideFiles::forgetVanished()
{
    m_files.removeIf([](const auto &file) { return !NativeFiles::exists(file.key()); });
}

} // namespace quellmark::kestrova
