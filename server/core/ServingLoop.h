#pragma once

#include "server/core/PendingQueue.h"
#include "server/core/ServingSchedule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace quellmark { class LabelBoard; }

namespace quellmark::pellador {

class ClientSessions;
class FeedIntake;

// The serving timer timMain: one queued packet per tick to every client, and once a second
// the server's periodic duties. timBytesTimer turns the bytes sent into the data rate.
class ServingLoop : public QObject
{
    Q_OBJECT

public:
    static constexpr int IdleInterval = 125; // ms, while nothing waits
    static constexpr int BusyInterval = 10;  // ms, while packets wait
    static constexpr int RateInterval = 2000;
    static constexpr int QualityServed = 94; // packets are served above this quality
    static constexpr int PendingWarning = 5;
    static constexpr int PendingMaximum = 15;

    ServingLoop(PendingQueue &queue, FeedIntake &feed, ClientSessions &clients, LabelBoard &labels,
                QObject *parent = nullptr);

    void start();
    void stop();
    int mainInterval() const { return m_interval; }
    // Packets sent to the clients since start-up.
    quint64 packetsServed() const { return m_packetsServed; }
    bool isRunning() const { return m_running; }

    void serveTick();
    const QTimer &mainTimer() const { return m_timMain; }
    void showByteRate();

    // mnuResetPending: shown from the first queue warning until the operator resets the look.
    bool resetPendingVisible() const { return m_resetPendingVisible; }
    void setResetPendingVisible(bool visible);
    // The operator's debug view of the tick seconds in lblPending.
    void togglePendingDebug() { m_pendingDebug = !m_pendingDebug; }

signals:
    void portCheckDue();       // every 5 s: ports that are not open are tried again
    void informHostDue();      // every 15 s while the feed delivers
    void addressQuestionDue(); // every 6 minutes
    void resetPendingVisibleChanged(bool visible);

private:
    // Returns the packets served.
    int runTick(int packets);
    void everyFiveSeconds(int second);
    void everyMinute(int minute);
    void checkPendingQueue();
    void serveFirstPacket();

    PendingQueue &m_queue;
    FeedIntake &m_feed;
    ClientSessions &m_clients;
    LabelBoard &m_labels;
    QTimer m_timMain;
    QTimer m_timBytesTimer;
    QElapsedTimer m_monotonic;
    ServingSchedule m_schedule{BusyInterval};
    bool m_running = false;
    int m_interval = IdleInterval;
    int m_lastSecondSeen = -1;
    bool m_pendingDebug = false;
    quint64 m_packetsServed = 0;
    bool m_resetPendingVisible = false;
    qsizetype m_pendingAtLastCheck = 0;
};

} // namespace quellmark::pellador
