/*
 * Runs the transmit time limit as a state machine: pauseWhenDue starts a pause once the keyed
 * transmitter has crossed more minute boundaries than the limit, and continuePause walks it
 * through draining, resting unkeyed and the key-up delay, as far as the clock allows in each call.
 * m_transmitStart marks the start of each phase, and cycle reads the same fields.
 */
#include "engine/output/TransmitTimeLimit.h"

#include "common/Clock.h"
#include "engine/output/ComPort.h"
#include "engine/output/Transmitter.h"
#include "engine/config/EngineConfig.h"

#include <algorithm>

namespace quellmark::kestrova {

namespace {

// Local wall-clock seconds: epoch seconds plus the zone's current offset, so minute boundaries
// fall where the operator's clock shows them.
qint64 wholeSeconds(const QDateTime &time)
{
    return time.toSecsSinceEpoch() + time.offsetFromUtc();
}

// Boundaries crossed between two local times, as the operator's clock shows them.
qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to)
{
    return wholeSeconds(to) / 60 - wholeSeconds(from) / 60;
}

qint64 secondBoundaries(const QDateTime &from, const QDateTime &to)
{
    return wholeSeconds(to) - wholeSeconds(from);
}

} // namespace

TransmitTimeLimit::TransmitTimeLimit(const EngineConfig &settings, Transmitter &transmitter,
                                     LineBreakShown showLineBreak)
    : m_settings(settings)
    , m_transmitter(transmitter)
    , m_showLineBreak(std::move(showLineBreak))
{
}

bool TransmitTimeLimit::expired(const QDateTime &now) const
{
    const double transmitMinutes = m_settings.transmitTiming().upMinutes;
    // Counts boundaries, not elapsed time: with a limit of 10 and a start at 10:00:30, 10:10:59
    // gives 10 (not yet) and 10:11:00 gives 11, so the pause comes at the first boundary past the
    // limit. An unkeyed transmitter never expires.
    return transmitMinutes > 0 && m_transmitter.isKeyed()
        && double(minuteBoundaries(m_transmitStart, now)) > transmitMinutes;
}

bool TransmitTimeLimit::pauseWhenDue(const QDateTime &now)
{
    if (!expired(now))
        return false;
    m_transmitter.port().write(QByteArrayLiteral("Transmit Timeout"));
    m_pause = Pause::Draining;
    // The same call may already finish draining, so the result says whether the pause still lasts.
    return !continuePause();
}

TransmitTimeLimit::Cycle TransmitTimeLimit::cycle(const QDateTime &now) const
{
    const TransmitTiming timing = m_settings.transmitTiming();
    const qint64 start = wholeSeconds(m_transmitStart);
    const qint64 elapsed = wholeSeconds(now);
    switch (m_pause) {
    case Pause::None: {
        if (timing.upMinutes <= 0)
            return {QStringLiteral("unlimited"), std::nullopt};
        // The pause starts at the first minute boundary past the limit.
        const qint64 pauseAt = (start / 60 + qint64(timing.upMinutes) + 1) * 60;
        return {QStringLiteral("transmitting"), std::max<qint64>(0, pauseAt - elapsed)};
    }
    case Pause::Draining:
        return {QStringLiteral("draining"), std::nullopt};
    case Pause::Resting:
        // Resting ends once more than downSeconds whole seconds have passed: a rest begun at
        // 12:00:02 with downSeconds 30 ends at 12:00:33, so at 12:00:10 this shows 23.
        return {QStringLiteral("paused"), std::max<qint64>(0, start + qint64(timing.downSeconds) + 1 - elapsed)};
    case Pause::KeyUpDelay:
        return {QStringLiteral("keying"), std::nullopt};
    }
    return {};
}

bool TransmitTimeLimit::continuePause()
{
    const TransmitTiming timing = m_settings.transmitTiming();
    const QDateTime now = Clock::current().now();
    if (m_pause == Pause::Draining) {
        // A port that fails while draining has nothing left to drain.
        if (!m_transmitter.port().lineIdle())
            return false;
        m_showLineBreak(LineBreak::Paused);
        m_pause = Pause::Resting;
        m_transmitStart = now;
        m_transmitter.pause();
    }
    if (m_pause == Pause::Resting) {
        // With downSeconds 0 the rest still lasts to the next second boundary, since the phase was
        // only just started at now.
        if (double(secondBoundaries(m_transmitStart, now)) <= timing.downSeconds)
            return false;
        // The next transmit period counts from the re-keying, with the key-up delay included.
        m_transmitStart = now;
        m_keyedAt = now;
        m_pause = Pause::KeyUpDelay;
        m_transmitter.resume();
    }
    if (m_pause == Pause::KeyUpDelay) {
        if (now < m_keyedAt.addMSecs(timing.keyUpDelayMs))
            return false;
        m_showLineBreak(LineBreak::None);
        m_pause = Pause::None;
    }
    return true;
}

} // namespace quellmark::kestrova
