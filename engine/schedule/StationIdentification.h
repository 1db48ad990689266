#pragma once

#include "engine/schedule/MorseKeying.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

struct EngineConfig;
class IdentificationCountdown;
class QueueState;
class Transmitter;

// The station identification in Morse code: the transmitter is keyed on and off through
// both modem lines of the transmit port. Every wait is a timer on the
// event loop, so the window stays responsive; the main timer is stopped from the start of
// an identification to its end, which always keys the transmitter for data again, waits
// the key-up delay and starts the main timer, whatever failed on the way.
class StationIdentification : public QObject
{
    Q_OBJECT

public:
    using TimerSwitch = std::function<void(bool enabled)>;

    StationIdentification(const EngineConfig &settings, IdentificationCountdown &countdown, QueueState &queues,
                          Transmitter &transmitter, TimerSwitch mainTimer, QObject *parent = nullptr);

    // Starts an identification unless one is being sent; returns at once.
    void sendIdentification();
    bool isSending() const { return m_phase != Phase::Idle; }
    // Shutdown: an identification under way ends here, leaving the port and the main timer
    // to the shutdown.
    void abandon();

signals:
    // The main timer runs again.
    void finished();

private:
    enum class Phase { Idle, Draining, Keying, KeyUpDelay };

    void waitForIdleLine();
    void startKeying();
    QList<MorseKeying::KeyStep> prepareKeying();
    void keyNextStep();
    void keyForData();
    void finish();
    void setKey(bool down);
    void portLost();
    void report(const RunTimeError &error, const QString &additionalInformation = {});
    // Runs step milliseconds after the previous one was due, so the waits never drift.
    void continueAfter(qint64 milliseconds, void (StationIdentification::*step)());
    // Runs step after milliseconds unless the identification has moved on or was abandoned.
    void runAfter(qint64 milliseconds, void (StationIdentification::*step)());

    const EngineConfig &m_settings;
    IdentificationCountdown &m_countdown;
    QueueState &m_queues;
    Transmitter &m_transmitter;
    TimerSwitch m_mainTimer;
    Phase m_phase = Phase::Idle;
    // Tells a pending step from one that a lost port or the shutdown overtook.
    quint64 m_stage = 0;
    QDateTime m_due;
    int m_unit = 0;
    qint64 m_keyUpDelayMs = 0;
    QString m_text;
    QList<MorseKeying::KeyStep> m_steps;
    qsizetype m_nextStep = 0;
    // Only an identification that keys every character of its text counts as sent: gaps
    // alone, or a text with characters left out, identify nobody.
    bool m_textKeyable = false;
    bool m_keyedWholeText = false;
};

} // namespace quellmark::kestrova
