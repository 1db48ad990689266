#include "MainTick.h"

#include "Clock.h"
#include "ComPort.h"
#include "Engine.h"
#include "ErrorReport.h"
#include "FeedSender.h"
#include "Indicators.h"
#include "RunTimeError.h"
#include "TextValues.h"
#include "TransmitPort.h"

#include <QDir>
#include <cmath>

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

// A number with its sign position: a blank before a value that is not negative.
QString signedText(double value)
{
    const QString digits = TextValues::decimalText(value);
    return value < 0 ? digits : QStringLiteral(" ") + digits;
}

} // namespace

MainTick::MainTick(Engine &engine)
    : m_engine(engine)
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

void MainTick::run()
{
    if (m_pause != Pause::None) {
        bool resumed = false;
        guarded([&] { resumed = continuePause(); });
        if (!resumed)
            return;
        // The rest of the tick that started the pause runs now that it is over.
        guarded([&] { m_engine.runIntake(); });
        showStatistics();
        sendPendingPacket();
        return;
    }

    const QDateTime now = Clock::current().now();
    const int s = newSecond(now);
    guarded([&] { showDiagnostics(s, now); });
    if (!m_engine.transmitPort().ComPortOpen()) {
        m_engine.labels().setText(QStringLiteral("lblDataRate"), QStringLiteral("No Com Port Open"));
        return;
    }
    if (m_engine.settings().ingestPath().isEmpty())
        return;
    countDownIdentification(s);
    guarded([&] { identifyWhenDue(); });
    bool pausing = false;
    guarded([&] {
        if (!timeLimitExpired(now))
            return;
        m_engine.transmitPort().port().write(QByteArrayLiteral("Transmit Timeout"));
        m_pause = Pause::Draining;
        pausing = !continuePause();
    });
    if (pausing)
        return;
    guarded([&] { onceAMinute(s); });
    guarded([&] { blinkActivity(); });
    guarded([&] { m_engine.runIntake(); });
    showStatistics();
    guarded([&] { compressBlockWhenDue(s); });
    logStatistics(s);
    sendPendingPacket();
}

int MainTick::newSecond(const QDateTime &now)
{
    const int second = now.time().second();
    if (second == m_engine.LastSecond)
        return NoNewSecond;
    m_engine.LastSecond = second;
    return second;
}

void MainTick::showDiagnostics(int s, const QDateTime &now)
{
    if (!m_engine.DiagnosticsShown)
        return;
    m_engine.labels().setText(QStringLiteral("lblStatus2"),
                              significantDigits(s) + QStringLiteral(" ") + significantDigits(now.time().second())
                                  + QStringLiteral(" ")
                                  + QStringLiteral("%1").arg(m_engine.transmitPort().port().outBufferCount(), 4, 10,
                                                             QLatin1Char('0')));
}

void MainTick::countDownIdentification(int s)
{
    if (s != 30)
        return;
    EngineSettings &settings = m_engine.settings();
    const double left = settings.number(Setting::TimeLeft) - 1;
    settings.setText(Setting::TimeLeft, left < 0 ? QStringLiteral("0") : signedText(left));
}

void MainTick::identifyWhenDue()
{
    EngineSettings &settings = m_engine.settings();
    if (settings.number(Setting::CWIDTime) <= 0 || settings.number(Setting::TimeLeft) != 0)
        return;
    if (m_engine.identifyStation)
        m_engine.identifyStation();
    settings.setText(Setting::TimeLeft, settings.text(Setting::CWIDTime));
}

bool MainTick::timeLimitExpired(const QDateTime &now) const
{
    const double transmitMinutes = m_engine.settings().number(Setting::TxUpTime);
    return transmitMinutes > 0 && m_engine.transmitPort().port().requestToSend()
        && double(minuteBoundaries(m_engine.TransmitStart, now)) > transmitMinutes;
}

// Advances the pause as far as the clock allows; true once it is over.
bool MainTick::continuePause()
{
    LabelBoard &labels = m_engine.labels();
    ComPort &port = m_engine.transmitPort().port();
    const EngineSettings &settings = m_engine.settings();
    const QDateTime now = Clock::current().now();
    if (m_pause == Pause::Draining) {
        // A port that fails while draining has nothing left to drain.
        if (port.outBufferCount() > 0)
            return false;
        labels.setBackground(QStringLiteral("lblActivefile"), Indicators::Paused);
        labels.setText(QStringLiteral("lblActivefile"), QStringLiteral("Paused"));
        labels.setText(QStringLiteral("lblBlkPktNum"), QString());
        labels.setText(QStringLiteral("lblBlkPktTot"), QString());
        m_pause = Pause::Resting;
        m_engine.TransmitStart = now;
        port.setRequestToSend(false);
    }
    if (m_pause == Pause::Resting) {
        if (double(secondBoundaries(m_engine.TransmitStart, now)) <= settings.number(Setting::TxDownTime))
            return false;
        m_engine.TransmitStart = now;
        m_keyedAt = now;
        m_pause = Pause::KeyUpDelay;
        port.setRequestToSend(true);
    }
    if (m_pause == Pause::KeyUpDelay) {
        if (now < m_keyedAt.addMSecs(std::llround(settings.number(Setting::TxDelay))))
            return false;
        labels.setBackground(QStringLiteral("lblActivefile"), Indicators::Resumed);
        labels.setText(QStringLiteral("lblActivefile"), QString());
        m_pause = Pause::None;
    }
    return true;
}

void MainTick::onceAMinute(int s)
{
    if (s != 0)
        return;
    if (m_engine.processSchedule)
        m_engine.processSchedule();
    m_engine.labels().setText(QStringLiteral("lblFilesSent"), QString::number(m_engine.filesSentTotal()));
}

void MainTick::blinkActivity()
{
    if (m_engine.transmitPort().port().outBufferCount() <= 0)
        return;
    LabelBoard &labels = m_engine.labels();
    const bool red = labels.background(QStringLiteral("imgActivity")) == Indicators::RedLed;
    labels.setBackground(QStringLiteral("imgActivity"), red ? Indicators::YellowLed : Indicators::RedLed);
}

void MainTick::showStatistics()
{
    const float ratio = m_engine.CompressionRatio;
    if (ratio <= 0)
        return;
    LabelBoard &labels = m_engine.labels();
    const QString baud = m_engine.settings().text(Setting::ComBaud);
    labels.setText(QStringLiteral("lblCompressionRatio"), QStringLiteral("Compression Ratio = ")
                                                              + TextValues::decimalText(std::round(double(ratio) * 10000.0) / 10000.0)
                                                              + QStringLiteral(":1"));
    labels.setText(QStringLiteral("lblDataRate"), QStringLiteral("Transmitting ") + baud + QStringLiteral(" BPS"));
    labels.setText(QStringLiteral("lblThroughput"),
                   QStringLiteral("Throughput = ")
                       + QString::number(qint64(std::floor(double(ratio) * TextValues::leadingNumber(baud))))
                       + QStringLiteral(" BPS"));
}

void MainTick::compressBlockWhenDue(int s)
{
    if (s % 15 != 0)
        return;
    const QString directory = m_engine.settings().dataRoot() + QStringLiteral("/KvPri11");
    const qsizetype waiting = QDir(directory).entryList(QDir::Files).size();
    if (m_engine.compressBlock && m_engine.settings().number(Setting::CompressNbrFiles) <= double(waiting))
        m_engine.compressBlock();
}

void MainTick::logStatistics(int s)
{
    const QDateTime now = Clock::current().now();
    if (s != 0 || now.time().minute() != 0 || now.time().hour() % 6 != 0)
        return;
    m_engine.logDailyStatistics(now.time().hour() == 0);
}

void MainTick::sendPendingPacket()
{
    QByteArray &packet = m_engine.handover.PendingPacket;
    if (packet.isEmpty())
        return;
    guarded([&] { m_engine.transmitPort().port().write(packet); });
    if (m_engine.settings().packetHost()) {
        guarded([&] { m_engine.feedSender().sendPacket(m_engine.FeedSequence, packet); });
        // A datagram that failed still used its number: the server sees the gap.
        if (++m_engine.FeedSequence > 60)
            m_engine.FeedSequence = 1;
    }
    packet.clear();
}
