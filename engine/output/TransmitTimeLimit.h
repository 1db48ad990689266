#pragma once

#include "engine/output/LineBreak.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quellmark::kestrova {

struct EngineConfig;
class Transmitter;

// The transmit time limit: after the set minutes of transmitting, the line is drained,
// the transmitter unkeyed for the rest time, keyed again and given the key-up delay
// before data flows again. The main timer asks it at its moment in every tick; while a
// pause lasts the tick does nothing else.
class TransmitTimeLimit
{
public:
    using LineBreakShown = std::function<void(LineBreak)>;

    // Where the cycle stands: transmitting towards the next pause, draining the port,
    // resting or waiting for the key-up delay; no limit set is "unlimited".
    struct Cycle
    {
        QString phase;
        std::optional<qint64> secondsLeft; // to the next change, where the clock decides it
    };

    TransmitTimeLimit(const EngineConfig &settings, Transmitter &transmitter, LineBreakShown showLineBreak);

    // Start-up: the limit counts from now.
    void start(const QDateTime &now) { m_transmitStart = now; }
    bool isPausing() const { return m_pause != Pause::None; }
    // Starts the pause once the limit has passed; true while it then goes on.
    bool pauseWhenDue(const QDateTime &now);
    // Advances the pause as far as the clock allows; true once it is over.
    bool continuePause();

    QDateTime transmitStart() const { return m_transmitStart; }
    Cycle cycle(const QDateTime &now) const;

private:
    enum class Pause { None, Draining, Resting, KeyUpDelay };

    bool expired(const QDateTime &now) const;

    const EngineConfig &m_settings;
    Transmitter &m_transmitter;
    LineBreakShown m_showLineBreak;
    Pause m_pause = Pause::None;
    QDateTime m_transmitStart;
    QDateTime m_keyedAt;
};

} // namespace quellmark::kestrova
