#pragma once

#include <QDateTime>

class Engine;

// One tick of the main timer: every duty of the engine in its fixed order, ending with
// the send of the one packet the queues prepared. A transmit pause spans many ticks;
// while it lasts the ticks do nothing but watch it, so no file is taken in and no
// packet is built or sent, and the window stays responsive.
class MainTick
{
public:
    explicit MainTick(Engine &engine);

    void run();
    bool isPausing() const { return m_pause != Pause::None; }

private:
    enum class Pause { None, Draining, Resting, KeyUpDelay };

    int newSecond(const QDateTime &now);
    void showDiagnostics(int s, const QDateTime &now);
    void countDownIdentification(int s);
    void identifyWhenDue();
    bool timeLimitExpired(const QDateTime &now) const;
    bool continuePause();
    void onceAMinute(int s);
    void blinkActivity();
    void showStatistics();
    void compressBlockWhenDue(int s);
    void logStatistics(int s);
    void sendPendingPacket();

    // Runs one step; a failure is reported and the tick goes on with the next step.
    template<typename Step>
    void guarded(Step step);

    Engine &m_engine;
    Pause m_pause = Pause::None;
    QDateTime m_keyedAt;
};
