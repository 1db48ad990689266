/*
 * Opens and keys the transmitter's port and keeps it open. After opening it waits the configured
 * key-up delay before marking the port open and restarting the main timer. Failed opens and losses
 * switch to retrying every ReopenIntervalMs. Each deferred callback carries the m_openings count
 * taken when it was scheduled, so forgetKeyUp cancels any pending key-up or retry by incrementing
 * it. trouble() and the port message show the state to the operator. A loss is reported once, and
 * the retries are silent.
 */
#include "engine/output/TransmitPort.h"

#include "common/Clock.h"
#include "engine/output/ComPort.h"
#include "engine/output/Transmitter.h"
#include "engine/config/EngineSettings.h"
#include "common/ActivityLog.h"
#include "common/ErrorReport.h"
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"
#include "engine/config/OutputErrors.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"

#include <QTextStream>

#include <cmath>

namespace quellmark::kestrova {

TransmitPort::TransmitPort(Transmitter &transmitter, const EngineSettings &settings, LabelBoard &mainLabels,
                           TimerSwitch mainTimer, QObject *parent)
    : QObject(parent)
    , m_transmitter(transmitter)
    , m_port(transmitter.port())
    , m_settings(settings)
    , m_mainLabels(mainLabels)
    , m_mainTimer(std::move(mainTimer))
{
    connect(&m_port, &ComPort::lost, this, &TransmitPort::portLost);
}

void TransmitPort::OpenComPort()
{
    // A reconfigured port starts afresh, as closing it drops what its buffer held.
    m_port.forgetUnsent();
    // State is reset and the main timer stopped before the completeness check. Incomplete settings
    // leave the port closed, with no retry scheduled.
    m_comPortOpen = false;
    forgetKeyUp();
    m_mainTimer(false);
    if (!m_settings.config().port.complete)
        return;

    const QString portCaption = m_settings.config().ComPort;
    try {
        openAndKey();
    } catch (const RunTimeError &error) {
        failOpen(portCaption, error);
        return;
    }
    // m_keyingUp is true while the delay runs, so trouble() reports nothing in that time.
    m_keyingUp = true;
    afterKeyUpDelay([this, portCaption] { finishKeyUp(portCaption); });
}

// A device that is missing or refused is tried again as a lost one is, so that a station
// started before its adapter is plugged in starts sending once it is there.
void TransmitPort::failOpen(const QString &portCaption, const RunTimeError &error)
{
    const QString message = QStringLiteral("Unable to open Com Port # ") + portCaption + u'.';
    m_mainLabels.setText(MainLabels::DataRate, message);
    setPortMessage(message);
    m_device = deviceText();
    m_failure = error.description;
    // Retrying happens only when the port number is valid and the whole configuration parses. A
    // bad setting would fail on every attempt.
    m_reopening = error.number != OutputErrors::InvalidPortNumber && configurationValid();
    // Without a screen nobody reads the label: the operator of a service reads the log.
    if (RunMode::headless()) {
        const QString line = message + u' ' + m_device + QStringLiteral(": ") + error.description
            + (m_reopening ? QStringLiteral("; trying again every %1 seconds").arg(ReopenIntervalMs / 1000) : QString());
        WriteLog(QStringLiteral("ComPort"), line);
        QTextStream(stderr) << "Kestrova: " << line << Qt::endl;
    }
    if (!m_reopening)
        return;
    // This flag makes the first successful reopen finish as a first opening, through finishKeyUp.
    m_openFailed = true;
    reopenLater();
}

bool TransmitPort::configurationValid() const
{
    // Only a RunTimeError counts as an invalid configuration. Any other exception propagates.
    try {
        m_settings.config().port.configuration();
        return true;
    } catch (const RunTimeError &) {
        return false;
    }
}

QString TransmitPort::deviceText() const
{
    try {
        return m_port.deviceName(m_settings.config().port.configuration().portNumber);
    } catch (const RunTimeError &) {
        // Without a parsable port number, the caption the operator typed stands in for the device
        // name.
        return QStringLiteral("Com Port # ") + m_settings.config().ComPort;
    }
}

QString TransmitPort::trouble() const
{
    if (m_comPortOpen || m_keyingUp)
        return {};
    // With no recorded failure, the port was never opened or was closed on purpose.
    if (m_failure.isEmpty())
        return QStringLiteral("No Com Port Open");
    return QStringLiteral("Serial port ") + m_device + QStringLiteral(" cannot be opened: ") + m_failure
        + (m_reopening ? QStringLiteral(", retrying") : QString());
}

void TransmitPort::afterKeyUpDelay(std::function<void()> then)
{
    // The opening count is captured now. A negative delay is clamped to 0.
    const quint64 opening = m_openings;
    Clock::current().callAfter(int(std::max<qint64>(0, m_settings.config().transmitTiming().keyUpDelayMs)), this,
                               [this, opening, then = std::move(then)] {
                                   if (opening == m_openings)
                                       then();
                               });
}

// A port lost during the delay stays closed, though the main timer runs again to show it.
void TransmitPort::finishKeyUp(const QString &portCaption)
{
    m_keyingUp = false;
    setPortMessage(QStringLiteral("Com Port # ") + portCaption + QStringLiteral(" opened for transmit."));
    // The failure text is cleared only if the port is really open. Otherwise trouble() keeps
    // showing the last failure.
    m_comPortOpen = m_port.isOpen();
    if (m_comPortOpen)
        m_failure.clear();
    m_mainTimer(true);
    emit keyedUp();
}

void TransmitPort::forgetKeyUp()
{
    // Every callback still pending compares its captured count with this one, so incrementing it
    // cancels them all.
    ++m_openings;
    m_keyingUp = false;
    m_reopening = false;
    m_openFailed = false;
}

void TransmitPort::openAndKey()
{
    m_transmitter.openKeyed(m_settings.config().port);
}

void TransmitPort::closePort()
{
    // The state is cleared before shutDown, so nothing reads the port as open while it closes.
    m_comPortOpen = false;
    forgetKeyUp();
    m_transmitter.shutDown();
}

// The one report of a loss; the attempts to open the port again are silent until one
// succeeds.
void TransmitPort::portLost(int number, const QString &description)
{
    // A loss while neither open nor retrying is reported only. Otherwise the pending key-up is
    // cancelled, and retrying starts.
    const bool wasInUse = m_comPortOpen || m_reopening;
    m_comPortOpen = false;
    m_device = deviceText();
    m_failure = description;
    ReportError(RunTimeError(number, description, QStringLiteral("ComPort")), QStringLiteral("frmMain"),
                QStringLiteral("Comm1"), QStringLiteral(" Com Port # ") + m_settings.config().ComPort);
    if (!wasInUse)
        return;
    forgetKeyUp();
    // This is set after forgetKeyUp, because forgetKeyUp clears it.
    m_reopening = true;
    reopenLater();
}

void TransmitPort::reopenLater()
{
    const quint64 opening = m_openings;
    Clock::current().callAfter(ReopenIntervalMs, this, [this, opening] {
        if (opening == m_openings)
            tryReopen();
    });
}

void TransmitPort::tryReopen()
{
    bool keyed = false;
    // Incomplete settings count as a failed attempt and keep the retries going.
    if (m_settings.config().port.complete) {
        try {
            openAndKey();
            keyed = true;
        } catch (const RunTimeError &error) {
            // Still gone: the next attempt follows after the interval.
            m_failure = error.description;
        }
    }
    // A keyed reopen still waits the key-up delay before it counts as open.
    if (keyed)
        afterKeyUpDelay([this] { finishReopen(); });
    else
        reopenLater();
}

void TransmitPort::finishReopen()
{
    m_reopening = false;
    const QString portCaption = m_settings.config().ComPort;
    // std::exchange reads and clears the start-up flag at once. A port that failed at start-up
    // finishes as a first opening, which restarts the main timer and emits keyedUp. The success is
    // logged only if the port is open.
    if (std::exchange(m_openFailed, false)) {
        if (m_port.isOpen())
            WriteLog(QStringLiteral("Comm1"), QStringLiteral("Com Port # ") + portCaption + QStringLiteral(" (") + m_device
                                                  + QStringLiteral(") opened for transmit."));
        finishKeyUp(portCaption);
        return;
    }
    // After a loss, a port found closed after the delay ends here, with no resend.
    m_comPortOpen = m_port.isOpen();
    if (!m_comPortOpen)
        return;
    m_failure.clear();
    WriteLog(QStringLiteral("Comm1"), QStringLiteral("Com Port # ") + portCaption + QStringLiteral(" opened again for transmit."));
    // Kept writes are resent only on a reopen after a loss. OpenComPort discards them.
    m_port.resendUnsent();
}

void TransmitPort::setPortMessage(const QString &message)
{
    // The message is stored as well as emitted, so the current text can be read after the signal.
    m_portMessage = message;
    emit portMessageChanged(message);
}

} // namespace quellmark::kestrova
