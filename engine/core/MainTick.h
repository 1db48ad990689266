#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quellmark { class FeedSender; }
namespace quellmark { class LabelBoard; }

namespace quellmark::kestrova {

class ActivityIndicator;
struct EngineConfig;
class IdentificationCountdown;
class IngestScan;
class PrioritySending;
class QueuePromotion;
class TickDuties;
class TransmitPort;
class TransmitTimeLimit;
class TransmitStatistics;

// One tick of the main timer: every duty of the engine in its fixed order, ending with
// the send of the one packet the queues prepared. A transmit pause spans many ticks;
// while it lasts the ticks do nothing but watch it, so no file is taken in and no
// packet is built or sent, and the window stays responsive.
class MainTick
{
public:
    // What the tick drives, all owned by the engine.
    struct Parts
    {
        const EngineConfig &config;
        LabelBoard &labels;
        TransmitPort &transmitPort;
        TransmitTimeLimit &timeLimit;
        FeedSender &feed;
        IngestScan &intake;
        QueuePromotion &promotion;
        PrioritySending &sending;
        TransmitStatistics &statistics;
        ActivityIndicator &activity;
        TickDuties &duties;
        IdentificationCountdown &countdown;
    };

    explicit MainTick(const Parts &parts);

    // Start-up: the feed numbering starts again and the transmit time limit counts from now.
    void startUp(const QDateTime &now);
    void run();
    // The operator's identification asked for during a transmit pause goes out in the first
    // tick after it, so that the transmitter rests for the whole pause.
    void identifyAfterPause() { m_identificationAsked = true; }

    // The status line's timer diagnostics, switched by clicking it.
    void toggleDiagnostics() { m_diagnosticsShown = !m_diagnosticsShown; }
    bool diagnosticsShown() const { return m_diagnosticsShown; }

    int feedSequence() const { return FeedSequence; }
    // A packet for the end of the next tick; the queues build none while one is held.
    void holdPacket(const QByteArray &packet) { PendingPacket = packet; }

private:
    // The steps of a tick after the identification, from the transmit time limit on.
    void finishTick(int s, const QDateTime &now);
    // The steps after the transmit time limit, for the tick's new second and time.
    void remainingSteps(int s, const QDateTime &now);
    int newSecond(const QDateTime &now);
    void showDiagnostics(int s, const QDateTime &now);
    void countDownIdentification(int s);
    void identifyWhenDue();
    void onceAMinute(int s);
    void blinkActivity();
    void withoutPort(int s, const QDateTime &now);
    void takeFilesIn();
    void runIntake();
    void compressBlockWhenDue(int s);
    void logStatistics(int s, const QDateTime &now);
    void sendPendingPacket();

    // Runs one step; a failure is reported and the tick goes on with the next step.
    template<typename Step>
    void guarded(Step step);

    Parts m_parts;
    int LastSecond = 0;
    int FeedSequence = 1;
    bool m_diagnosticsShown = false;
    std::optional<QByteArray> PendingPacket;
    // The tick that a transmit pause interrupted, while the pause goes on.
    struct PausedTick
    {
        int second;
        QDateTime time;
    };
    std::optional<PausedTick> m_pausedTick;
    // The new second of the tick that an identification interrupted, while it goes on.
    std::optional<int> m_identificationSecond;
    bool m_identificationAsked = false;
};

} // namespace quellmark::kestrova
