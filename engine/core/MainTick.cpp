#include "MainTick.h"

#include "ActivityIndicator.h"
#include "Clock.h"
#include "ComPort.h"
#include "EngineConfig.h"
#include "IdentificationCountdown.h"
#include "ErrorReport.h"
#include "FeedDatagram.h"
#include "FeedSender.h"
#include "Indicators.h"
#include "IngestScan.h"
#include "LabelBoard.h"
#include "MainLabels.h"
#include "PrioritySending.h"
#include "QueuePromotion.h"
#include "RunTimeError.h"
#include "TickDuties.h"
#include "TransmitPort.h"
#include "TransmitStatistics.h"

#include <utility>

namespace {

constexpr int NoNewSecond = 99;

// "##" shows only significant digits: 0 shows nothing.
QString significantDigits(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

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

MainTick::MainTick(const Parts &parts)
    : m_parts(parts)
{
}

template<typename Step>
void MainTick::guarded(Step step)
{
    try {
        step();
    } catch (const RunTimeError &error) {
        ReportError(error, QStringLiteral("frmMain"), QStringLiteral("Timer"));
    }
}

void MainTick::startUp(const QDateTime &now)
{
    FeedSequence = FeedDatagram::FirstSequence;
    TransmitStart = now;
}

void MainTick::run()
{
    if (m_pause != Pause::None) {
        bool resumed = false;
        guarded([&] { resumed = continuePause(); });
        if (!resumed)
            return;
        // The rest of the tick that started the pause runs now that it is over, with the
        // second and time of that tick, so no duty of its minute is lost.
        const auto [s, at] = *std::exchange(m_pausedTick, std::nullopt);
        remainingSteps(s, at);
        return;
    }

    if (m_identificationSecond) {
        if (m_parts.duties.isIdentifying())
            return;
        // The rest of the tick that started the identification runs now that it is over.
        finishTick(*std::exchange(m_identificationSecond, std::nullopt), Clock::current().now());
        return;
    }

    const QDateTime now = Clock::current().now();
    const int s = newSecond(now);
    guarded([&] { showDiagnostics(s, now); });
    if (!m_parts.transmitPort.ComPortOpen()) {
        m_parts.labels.setText(MainLabels::DataRate, QStringLiteral("No Com Port Open"));
        if (m_parts.transmitPort.isReopening() && !m_parts.config.ingestDirectory().isEmpty())
            withoutPort(s, now);
        return;
    }
    if (m_parts.config.ingestDirectory().isEmpty())
        return;
    countDownIdentification(s);
    guarded([&] { identifyWhenDue(); });
    if (m_parts.duties.isIdentifying()) {
        m_identificationSecond = s;
        return;
    }
    finishTick(s, now);
}

void MainTick::finishTick(int s, const QDateTime &now)
{
    bool pausing = false;
    guarded([&] {
        if (!timeLimitExpired(now))
            return;
        m_parts.transmitPort.port().write(QByteArrayLiteral("Transmit Timeout"));
        m_pause = Pause::Draining;
        pausing = !continuePause();
    });
    if (pausing) {
        m_pausedTick = PausedTick{s, now};
        return;
    }
    remainingSteps(s, now);
}

// While a lost port is being opened again the station goes on taking files in and
// queueing them, and keeps its minute duties, but builds and sends nothing: both outputs
// resume where they stopped once the port is back.
void MainTick::withoutPort(int s, const QDateTime &now)
{
    guarded([&] { onceAMinute(s); });
    guarded([&] { takeFilesIn(); });
    guarded([&] { compressBlockWhenDue(s); });
    logStatistics(s, now);
}

void MainTick::remainingSteps(int s, const QDateTime &now)
{
    guarded([&] { onceAMinute(s); });
    guarded([&] { blinkActivity(); });
    guarded([&] { runIntake(); });
    m_parts.statistics.show();
    guarded([&] { compressBlockWhenDue(s); });
    logStatistics(s, now);
    sendPendingPacket();
}

int MainTick::newSecond(const QDateTime &now)
{
    const int second = now.time().second();
    if (second == LastSecond)
        return NoNewSecond;
    LastSecond = second;
    return second;
}

void MainTick::showDiagnostics(int s, const QDateTime &now)
{
    if (!m_diagnosticsShown)
        return;
    m_parts.labels.setText(MainLabels::Diagnostics,
                           significantDigits(s) + QStringLiteral(" ") + significantDigits(now.time().second())
                               + QStringLiteral(" ")
                               + QStringLiteral("%1").arg(m_parts.transmitPort.port().outBufferCount(), 4, 10,
                                                          QLatin1Char('0')));
}

void MainTick::countDownIdentification(int s)
{
    if (s != 30)
        return;
    m_parts.countdown.minutePassed();
}

void MainTick::identifyWhenDue()
{
    const bool asked = std::exchange(m_identificationAsked, false);
    if (!asked && !m_parts.countdown.isDue())
        return;
    m_parts.duties.identifyStation();
    m_parts.countdown.restart();
}

bool MainTick::timeLimitExpired(const QDateTime &now) const
{
    const double transmitMinutes = m_parts.config.transmitTiming().upMinutes;
    return transmitMinutes > 0 && m_parts.transmitPort.port().requestToSend()
        && double(minuteBoundaries(TransmitStart, now)) > transmitMinutes;
}

MainTick::TransmitCycle MainTick::transmitCycle(const QDateTime &now) const
{
    const TransmitTiming timing = m_parts.config.transmitTiming();
    const qint64 start = wholeSeconds(TransmitStart);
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
        return {QStringLiteral("paused"), std::max<qint64>(0, start + qint64(timing.downSeconds) + 1 - elapsed)};
    case Pause::KeyUpDelay:
        return {QStringLiteral("keying"), std::nullopt};
    }
    return {};
}

// Advances the pause as far as the clock allows; true once it is over.
bool MainTick::continuePause()
{
    LabelBoard &labels = m_parts.labels;
    ComPort &port = m_parts.transmitPort.port();
    const TransmitTiming timing = m_parts.config.transmitTiming();
    const QDateTime now = Clock::current().now();
    if (m_pause == Pause::Draining) {
        // A port that fails while draining has nothing left to drain.
        if (!port.lineIdle())
            return false;
        labels.setBackground(MainLabels::ActiveFile, Indicators::Paused);
        labels.setText(MainLabels::ActiveFile, QStringLiteral("Paused"));
        labels.setText(MainLabels::BlockNumber, QString());
        labels.setText(MainLabels::BlockTotal, QString());
        m_pause = Pause::Resting;
        TransmitStart = now;
        port.setRequestToSend(false);
    }
    if (m_pause == Pause::Resting) {
        if (double(secondBoundaries(TransmitStart, now)) <= timing.downSeconds)
            return false;
        TransmitStart = now;
        m_keyedAt = now;
        m_pause = Pause::KeyUpDelay;
        port.setRequestToSend(true);
    }
    if (m_pause == Pause::KeyUpDelay) {
        if (now < m_keyedAt.addMSecs(timing.keyUpDelayMs))
            return false;
        labels.setBackground(MainLabels::ActiveFile, Indicators::Resumed);
        labels.setText(MainLabels::ActiveFile, QString());
        m_pause = Pause::None;
    }
    return true;
}

void MainTick::onceAMinute(int s)
{
    if (s != 0)
        return;
    m_parts.duties.processSchedule();
    m_parts.statistics.showFilesSent();
}

void MainTick::blinkActivity()
{
    if (m_parts.transmitPort.port().outBufferCount() > 0)
        m_parts.activity.blink();
}

void MainTick::takeFilesIn()
{
    m_parts.intake.CheckForNewFiles();
    m_parts.promotion.CheckForNewPriFiles();
}

void MainTick::runIntake()
{
    takeFilesIn();
    if (std::optional<QByteArray> packet = m_parts.sending.CheckPriorityLists(PendingPacket.has_value()))
        PendingPacket = std::move(packet);
}

void MainTick::compressBlockWhenDue(int s)
{
    if (s % 15 == 0)
        m_parts.duties.compressBlock();
}

void MainTick::logStatistics(int s, const QDateTime &now)
{
    if (s != 0 || now.time().minute() != 0 || now.time().hour() % 6 != 0)
        return;
    m_parts.statistics.logDaily(now.time().hour() == 0);
}

void MainTick::sendPendingPacket()
{
    if (!PendingPacket)
        return;
    const QByteArray packet = *std::exchange(PendingPacket, std::nullopt);
    guarded([&] {
        m_parts.transmitPort.port().write(packet);
        m_parts.statistics.BytesSent += packet.size();
    });
    if (m_parts.config.PacketHost) {
        guarded([&] { m_parts.feed.sendPacket(FeedSequence, packet); });
        // A datagram that failed still used its number: the server sees the gap.
        FeedSequence = FeedDatagram::nextSequence(FeedSequence);
    }
}
