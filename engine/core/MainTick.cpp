/*
 * Runs one tick of the main timer and resumes ticks that a transmit pause or a station
 * identification held back. run() reads the clock once and turns it into a "new second" value. It
 * then goes through the port check, the identification countdown, the transmit time limit and the
 * remaining steps in that order. When a pause or an identification stops a tick partway, the
 * tick's second, and for a pause also its time, is saved, and later ticks finish that tick once
 * the hold ends. Each step runs through guarded(). The packet that the priority queues build is
 * held in PendingPacket and written last, then copied to the feed when a packet host is set.
 */
#include "engine/core/MainTick.h"

#include "engine/core/ActivityIndicator.h"
#include "common/Clock.h"
#include "engine/output/ComPort.h"
#include "engine/config/EngineConfig.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "common/ErrorReport.h"
#include "common/wire/FeedDatagram.h"
#include "common/wire/FeedSender.h"
#include "engine/queues/IngestScan.h"
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"
#include "engine/queues/PrioritySending.h"
#include "engine/queues/QueuePromotion.h"
#include "common/RunTimeError.h"
#include "engine/schedule/TickDuties.h"
#include "engine/output/TransmitPort.h"
#include "engine/output/TransmitTimeLimit.h"
#include "engine/queues/TransmitStatistics.h"

#include <utility>

namespace quellmark::kestrova {

namespace {

// Returned for every tick after the first in the same second. It matches none of the second-keyed
// checks on 0, 30 and multiples of 15 (99 % 15 is 9), so those duties run only once per second.
constexpr int NoNewSecond = 99;

// "##" shows only significant digits: 0 shows nothing.
QString significantDigits(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

MainTick::MainTick(const Parts &parts)
    : m_parts(parts)
{
}

template<typename Step>
void MainTick::guarded(Step step)
{
    // Only RunTimeError is caught here; any other exception leaves the tick and everything after
    // it.
    try {
        step();
    } catch (const RunTimeError &error) {
        ReportError(error, QStringLiteral("frmMain"), QStringLiteral("Timer"));
    }
}

void MainTick::startUp(const QDateTime &now)
{
    // The feed datagrams after a start number again from the first sequence.
    FeedSequence = FeedDatagram::FirstSequence;
    m_parts.timeLimit.start(now);
}

void MainTick::run()
{
    if (m_parts.timeLimit.isPausing()) {
        bool resumed = false;
        // Until the time limit reports that the pause has ended, the tick does nothing but this
        // check.
        guarded([&] { resumed = m_parts.timeLimit.continuePause(); });
        if (!resumed)
            return;
        // The rest of the tick that started the pause runs now that it is over, with the
        // second and time of that tick, so no duty of its minute is lost.
        const auto [s, at] = *std::exchange(m_pausedTick, std::nullopt);
        // std::exchange takes the saved tick and clears it in one step, so the next tick starts
        // afresh.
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
    // With the timer at 125 ms, about eight ticks fall in each second. Only the first returns the
    // second, for example 30; the others return NoNewSecond.
    const int s = newSecond(now);
    guarded([&] { showDiagnostics(s, now); });
    if (!m_parts.transmitPort.ComPortOpen()) {
        m_parts.labels.setText(MainLabels::DataRate, QStringLiteral("No Com Port Open"));
        // Without a port the minute duties and intake run only while the port is being reopened
        // and an ingest directory is set; otherwise the tick ends after the label.
        if (m_parts.transmitPort.isReopening() && !m_parts.config.ingestDirectory().isEmpty())
            withoutPort(s, now);
        return;
    }
    // Without an ingest directory the tick does nothing beyond the diagnostics and the port check.
    if (m_parts.config.ingestDirectory().isEmpty())
        return;
    countDownIdentification(s);
    guarded([&] { identifyWhenDue(); });
    if (m_parts.duties.isIdentifying()) {
        // The tick stops here and is finished by the first tick after the identification, with
        // this second.
        m_identificationSecond = s;
        return;
    }
    finishTick(s, now);
}

void MainTick::finishTick(int s, const QDateTime &now)
{
    bool pausing = false;
    guarded([&] { pausing = m_parts.timeLimit.pauseWhenDue(now); });
    if (pausing) {
        // The rest of this tick waits in m_pausedTick until continuePause reports the end of the
        // pause.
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
    // Compared with remainingSteps, this leaves out the blinking, the building of packets from the
    // priority lists, the statistics display and the send.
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
    // Sending comes last, so a packet built by runIntake in this tick goes out in the same tick.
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
    // For example, new second 7 with 12 bytes waiting shows "7 7 0012"; a repeated tick shows "99
    // 7 0012"; at second 0 both numbers are blank, giving "  0012".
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
    // The operator's request is consumed here, so one request gives one identification. The
    // countdown restarts after every identification, whether it was asked for or due.
    const bool asked = std::exchange(m_identificationAsked, false);
    if (!asked && !m_parts.countdown.isDue())
        return;
    m_parts.duties.identifyStation();
    m_parts.countdown.restart();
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
    // The queues are told whether a packet is already held. A result with no packet leaves a held
    // packet in place.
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
    // Statistics are logged only at second 0 of minute 0 of hours 0, 6, 12 and 18, and the day
    // rolls over after that log.
    if (s != 0 || now.time().minute() != 0 || now.time().hour() % 6 != 0)
        return;
    m_parts.statistics.logDaily();
    m_parts.statistics.rollOverIfNewDay(now);
}

void MainTick::sendPendingPacket()
{
    if (!PendingPacket)
        return;
    // The packet is released before the write, so a write that throws does not leave it held for
    // the next tick.
    const QByteArray packet = *std::exchange(PendingPacket, std::nullopt);
    guarded([&] {
        m_parts.transmitPort.port().write(packet);
        // In the same step as the write, so a packet is counted only when the write did not throw.
        m_parts.statistics.packetSent(packet.size());
    });
    if (m_parts.config.PacketHost) {
        guarded([&] { m_parts.feed.sendPacket(FeedSequence, packet); });
        // A datagram that failed still used its number: the server sees the gap.
        FeedSequence = FeedDatagram::nextSequence(FeedSequence);
    }
}

} // namespace quellmark::kestrova
