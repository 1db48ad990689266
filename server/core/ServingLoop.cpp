#include "server/core/ServingLoop.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "common/LabelBoard.h"
#include "common/RunTimeError.h"
#include "common/wire/EmwinPacket.h"
#include "common/wire/InvertBytes.h"
#include "server/clients/ClientSessions.h"
#include "server/clients/ServerLabels.h"
#include "server/clients/ServerReports.h"
#include "server/core/FeedIntake.h"

#include <QColor>

#include <cmath>
#include <utility>

namespace quellmark::pellador {

using namespace ServerLabels;

namespace {

// A tick within a second whose duties have already run: a multiple of none of 5, 10, 15.
constexpr int HandledSecond = 99;

const QString LoopSource = QStringLiteral("timMain");

// "## " of a seconds figure: no digits for 0.
QString secondsText(int second)
{
    return (second == 0 ? QString() : QString::number(second)) + u' ';
}

// A header number with the blank that stands for its sign.
QString signedText(qint32 value)
{
    return (value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value);
}

// "name - Block  n of  m", from the packet's header.
QString dataBlockText(const QByteArray &packet)
{
    const EmwinPacket::PacketHeader header = EmwinPacket::parseHeader(packet).value_or(EmwinPacket::PacketHeader{});
    return header.fileName + QStringLiteral(" - Block ") + signedText(header.blockNumber) + QStringLiteral(" of ")
        + signedText(header.blockTotal);
}

} // namespace

ServingLoop::ServingLoop(PendingQueue &queue, FeedIntake &feed, ClientSessions &clients, LabelBoard &labels,
                         QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_feed(feed)
    , m_clients(clients)
    , m_labels(labels)
{
    m_timMain.setSingleShot(true);
    m_timMain.setTimerType(Qt::PreciseTimer);
    m_timBytesTimer.setInterval(RateInterval);
    connect(&m_timMain, &QTimer::timeout, this, &ServingLoop::serveTick);
    connect(&m_timBytesTimer, &QTimer::timeout, this, &ServingLoop::showByteRate);
    m_monotonic.start();
}

void ServingLoop::start()
{
    m_running = true;
    m_interval = IdleInterval;
    m_schedule = ServingSchedule(BusyInterval);
    m_timMain.start(m_interval);
    m_timBytesTimer.start(RateInterval);
}

void ServingLoop::stop()
{
    m_running = false;
    m_timMain.stop();
    m_timBytesTimer.stop();
}

void ServingLoop::setResetPendingVisible(bool visible)
{
    if (m_resetPendingVisible == visible)
        return;
    m_resetPendingVisible = visible;
    emit resetPendingVisibleChanged(visible);
}

// The timer stands still during its own tick, so a tick never runs inside another one
// while clients are being served; a stop during the tick holds. The schedule keeps the
// time spent serving many clients and a timer that fires late from slowing the rate.
void ServingLoop::serveTick()
{
    m_timMain.stop();
    int served = 1;
    try {
        served = runTick(m_schedule.packetsDue(m_monotonic.elapsed()));
    } catch (const RunTimeError &error) {
        reportServerError(error, LoopSource);
    }
    if (m_running)
        m_timMain.start(m_schedule.nextDelay(m_monotonic.elapsed(), m_interval, served));
}

// A late tick serves the packets of the ticks it missed only while another one waits
// behind them: emptying the queue early would leave the loop idle for its long interval.
int ServingLoop::runTick(int packets)
{
    const QDateTime now = Clock::current().now();
    const int currentSecond = now.time().second();
    int second = HandledSecond;
    if (currentSecond != m_lastSecondSeen) {
        second = currentSecond;
        m_lastSecondSeen = currentSecond;
    }
    if (m_pendingDebug)
        m_labels.setText(lblPending, secondsText(second) + secondsText(currentSecond));
    if (!m_feed.dataSourceDetected())
        m_labels.setText(lblStatus, m_feed.stateText());
    if (second % 5 == 0)
        everyFiveSeconds(second);
    if (second == 0)
        everyMinute(now.time().minute());
    if (second % 10 == 0)
        m_labels.setText(lblClientsConnected, QString::number(m_clients.listener().connectionCount()));
    if (m_queue.isEmpty())
        return 0;
    int served = 0;
    do {
        serveFirstPacket();
        ++served;
    } while (served < packets && m_queue.size() > 1);
    return served;
}

void ServingLoop::everyFiveSeconds(int second)
{
    emit portCheckDue();
    checkPendingQueue();
    m_clients.refuseBeyondMaxUsers();
    if (second % 15 == 0 && m_feed.NoDataTicks() < 2)
        emit informHostDue();
    m_feed.countQuietInterval();
}

// A queue that stays beyond the maximum and does not shrink means the clients cannot be
// served as fast as the feed delivers: then everything pending and every client is dropped.
// A burst beyond the maximum that is being served away only warns.
void ServingLoop::checkPendingQueue()
{
    if (const qint64 dropped = m_feed.takeDroppedPackets())
        WriteLog(LoopSource, QStringLiteral("Pending Queue Full - %1 Packets Dropped").arg(dropped));
    const qsizetype pending = m_queue.size();
    const qsizetype previous = std::exchange(m_pendingAtLastCheck, pending);
    if (pending <= PendingWarning)
        return;
    m_labels.setForeground(lblPending, Qt::black);
    m_labels.setBackground(lblPending, Qt::yellow);
    setResetPendingVisible(true);
    WriteLog(LoopSource, QStringLiteral("Pending Packets Warning - %1").arg(pending));
    if (pending <= PendingMaximum || previous <= PendingMaximum || pending < previous)
        return;
    WriteLog(LoopSource, QStringLiteral("Pending Packets Exceeds Maximum - All Clients Disconnected"));
    m_labels.setForeground(lblPending, Qt::white);
    m_labels.setBackground(lblPending, Qt::red);
    m_clients.DisAllClient();
    m_queue.clear();
    m_pendingAtLastCheck = 0;
}

void ServingLoop::everyMinute(int minute)
{
    if (minute % 6 == 0)
        emit addressQuestionDue();
    if (minute % 12 == 0) {
        m_clients.VerifyClients();
        m_clients.clearClientList();
    }
}

void ServingLoop::serveFirstPacket()
{
    m_labels.setText(lblPending, QString::number(m_queue.size()));
    const QByteArray packet = m_queue.head();
    m_labels.setText(lblDataBlock, dataBlockText(packet));
    if (m_feed.feedQuality() > QualityServed) {
        m_clients.SendToAllClients(InvertBytes(packet));
        ++m_packetsServed;
    } else
        m_labels.setText(lblDataBlock, QStringLiteral("Receive data quality is poor. Not serving data."));
    if (!m_queue.isEmpty())
        m_queue.dequeue();
    // Packets that arrived while the clients were served are waiting too: without them the
    // loop would idle for the long interval with the feed a packet ahead.
    m_feed.readDatagrams();
    m_interval = m_queue.isEmpty() ? IdleInterval : BusyInterval;
}

void ServingLoop::showByteRate()
{
    const double kilobits = double(m_clients.takeBytesSentCount()) * 8 / 1000 / 2;
    m_labels.setText(lblBytesPerSecond, QString::number(std::nearbyint(kilobits), 'f', 0) + QStringLiteral(" kbps"));
}

} // namespace quellmark::pellador
