/*
 * Sends the station's Morse identification as a chain of timed steps on the engine clock.
 * sendIdentification stops the main timer and waits for the port's line to go idle. startKeying
 * then builds the key steps, and keyNextStep plays them one by one. keyForData keys the
 * transmitter for data again and waits out the key-up delay. Finally, finish logs the
 * identification, clears the line break, restarts the main timer and emits finished. Each
 * scheduled step remembers the stage at which it was set, so raising m_stage cancels steps still
 * pending. A failure reports the error and jumps to keyForData, so the closing steps still run.
 */
#include "engine/schedule/StationIdentification.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/output/ComPort.h"
#include "engine/output/Transmitter.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/schedule/MorseTable.h"
#include "engine/queues/QueueState.h"
#include "common/RunTimeError.h"

namespace quellmark::kestrova {

namespace {

const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("SendCWID");

} // namespace

StationIdentification::StationIdentification(const EngineConfig &settings, IdentificationCountdown &countdown,
                                             QueueState &queues, Transmitter &transmitter, TimerSwitch mainTimer,
                                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_countdown(countdown)
    , m_queues(queues)
    , m_transmitter(transmitter)
    , m_mainTimer(std::move(mainTimer))
{
    // Losing the port during keying ends it early through portLost.
    connect(&m_transmitter.port(), &ComPort::lost, this, &StationIdentification::portLost);
}

void StationIdentification::sendIdentification()
{
    // A second request while an identification is under way is ignored.
    if (isSending())
        return;
    m_phase = Phase::Draining;
    m_keyedWholeText = false;
    m_mainTimer(false);
    // A negative configured delay is taken as zero.
    m_keyUpDelayMs = std::max<qint64>(0, m_settings.transmitTiming().keyUpDelayMs);
    try {
        m_unit = MorseKeying::unit(m_settings.CWSpeed);
    } catch (const RunTimeError &error) {
        // A speed that cannot be keyed skips both the wait for an idle line and the keying.
        report(error);
        keyForData();
        return;
    }
    waitForIdleLine();
}

// The data already queued has left the line, the last of it from the adapter's own buffer
// too, before the transmitter is unkeyed.
void StationIdentification::waitForIdleLine()
{
    if (const qint64 untilIdle = m_transmitter.port().msUntilLineIdle(); untilIdle > 0) {
        runAfter(untilIdle, &StationIdentification::waitForIdleLine);
        return;
    }
    startKeying();
}

void StationIdentification::startKeying()
{
    m_phase = Phase::Keying;
    m_queues.setLineBreak(LineBreak::StationId);
    try {
        m_steps = prepareKeying();
    } catch (const RunTimeError &error) {
        report(error);
        keyForData();
        return;
    }
    m_nextStep = 0;
    m_due = Clock::current().now();
    keyNextStep();
}

QList<MorseKeying::KeyStep> StationIdentification::prepareKeying()
{
    // The key is lifted before the table is read, so a table that cannot be read still goes
    // through keyForData and is keyed again.
    setKey(false);
    m_text = m_settings.CWIDText.toUpper();
    // The countdown records the identification as soon as keying starts, even if the text later
    // proves unkeyable.
    m_countdown.identified(Clock::current().now());
    const MorseTable table = MorseTable::read(m_settings.programDir + QStringLiteral("/KvMorse.txt"));
    const MorseKeying::Elements elements = MorseKeying::elementString(m_text, table);
    if (!elements.missing.isEmpty())
        report(RunTimeError(MorseKeying::InvalidCharacter, QStringLiteral("Character not in the Morse table")),
               QStringLiteral(" Characters left out: ") + elements.missing);
    if (!elements.shortLines.isEmpty())
        report(RunTimeError(MorseKeying::InvalidCharacter, QStringLiteral("Morse table line shorter than 7 columns")),
               QStringLiteral(" Characters: ") + elements.shortLines);
    // The send is logged later only if every character was in the table and at least one dot or
    // dash is keyed.
    m_textKeyable = elements.missing.isEmpty() && MorseKeying::keysAnything(elements.elements);
    return MorseKeying::keySteps(elements.elements, m_unit);
}

void StationIdentification::keyNextStep()
{
    if (m_nextStep == m_steps.size()) {
        // Example: for "K1" with both characters in the table, the whole text counts as keyed. If
        // "1" was missing it does not count, and finish logs nothing.
        m_keyedWholeText = m_textKeyable;
        keyForData();
        return;
    }
    const MorseKeying::KeyStep step = m_steps.at(m_nextStep++);
    try {
        setKey(step.down);
    } catch (const RunTimeError &error) {
        report(error);
        keyForData();
        return;
    }
    continueAfter(step.milliseconds, &StationIdentification::keyNextStep);
}

void StationIdentification::keyForData()
{
    m_phase = Phase::KeyUpDelay;
    // Raising the stage cancels any keyNextStep still pending, so a call from portLost cannot
    // leave the old steps running.
    ++m_stage;
    try {
        setKey(true);
    } catch (const RunTimeError &error) {
        report(error);
    }
    // The key-up delay counts from now, not from the due time of the last step.
    m_due = Clock::current().now();
    continueAfter(m_keyUpDelayMs, &StationIdentification::finish);
}

void StationIdentification::finish()
{
    if (m_keyedWholeText && m_settings.LogProgram)
        WriteLog(QStringLiteral("CW ID"), QStringLiteral(" Sent - ") + m_text);
    m_queues.setLineBreak(LineBreak::None);
    m_phase = Phase::Idle;
    m_mainTimer(true);
    emit finished();
}

void StationIdentification::abandon()
{
    ++m_stage;
    m_phase = Phase::Idle;
}

void StationIdentification::setKey(bool down)
{
    if (down)
        m_transmitter.key();
    else
        m_transmitter.unkey();
}

// The port has reported its loss already; the keying stops and the closing steps run.
void StationIdentification::portLost()
{
    // Outside keying, the loss leaves the running phase to carry on.
    if (m_phase == Phase::Keying)
        keyForData();
}

void StationIdentification::report(const RunTimeError &error, const QString &additionalInformation)
{
    ReportError(error, Module, Location, additionalInformation);
}

void StationIdentification::continueAfter(qint64 milliseconds, void (StationIdentification::*step)())
{
    // Each step is timed from the previous due time, not from when the timer fired, so lateness
    // does not add up. Example: with due times at 0 and then 65, a timer that fires at 70 followed
    // by a 195 ms step is set for 260, 190 ms later. A step that is already late runs at once.
    m_due = m_due.addMSecs(milliseconds);
    runAfter(std::max<qint64>(0, Clock::current().now().msecsTo(m_due)), step);
}

void StationIdentification::runAfter(qint64 milliseconds, void (StationIdentification::*step)())
{
    const quint64 stage = m_stage;
    // A callback whose stage no longer matches belongs to an abandoned run and does nothing.
    Clock::current().callAfter(int(milliseconds), this, [this, stage, step] {
        if (stage == m_stage)
            (this->*step)();
    });
}

} // namespace quellmark::kestrova
