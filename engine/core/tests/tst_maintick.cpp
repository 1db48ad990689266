#include "engine/core/Engine.h"
#include "engine/core/EngineStatus.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/core/tests/FakeEngineWindow.h"
#include "engine/core/MainTick.h"
#include "engine/queues/QueueState.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RegistryStore.h"
#include "engine/schedule/Schedule.h"
#include "tests/support/TestEnvironment.h"
#include "engine/schedule/TickDuties.h"
#include "engine/output/TransmitPort.h"
#include "engine/queues/TransmitStatistics.h"
#include "engine/output/TransmitTimeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;
using namespace quellmark::kestrova;

using Event = RecordingComPort::Event;

namespace {

const QByteArray SomePacket = QByteArray(6, '\0') + "/PFTEST.TXT" + QByteArray(1099, 'x');

// Counts the identifications the tick asks for.
struct CountingDuties : TickDuties
{
    explicit CountingDuties(int &identifications)
        : identifications(identifications)
    {
    }
    void identifyStation() override { ++identifications; }
    int &identifications;
};

// An engine on a recording port, started at a chosen local time.
struct TickFixture
{
    // duties: the tick alone by default, since the engine's own duties would unkey for
    // identifications; nullptr for the engine's own.
    // files: what lies under the program directory before the start, by relative path.
    // missingPorts: the port numbers whose device is not there at the start.
    explicit TickFixture(const QDateTime &startTime, const QList<std::pair<QString, QString>> &stored = {},
                         std::unique_ptr<TickDuties> duties = std::make_unique<TickDuties>(),
                         const QMap<QString, QByteArray> &files = {}, const QSet<int> &missingPorts = {})
    {
        env.clock.setNow(startTime);
        for (const auto &[name, value] : stored)
            RegistryStore().write(StoreKeys::Settings, name, value);
        QDir().mkpath(env.path("QmData/RxFiles"));
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            QDir().mkpath(QFileInfo(env.path(file.key())).path());
            env.writeBytes(file.key(), file.value());
        }
        auto recording = std::make_unique<RecordingComPort>();
        recording->missingPorts = missingPorts;
        port = recording.get();
        engine = std::make_unique<Engine>(env.programDir(), &env.errors, std::move(recording), std::move(duties));
        engine->start(window);
        env.clock.advance(300); // the key-up delay of the port
    }

    // Ticks every 125 ms of manual time until the clock reaches until.
    void tickUntil(const QDateTime &until)
    {
        while (env.clock.now() < until) {
            engine->tick();
            env.clock.advance(125);
        }
    }

    QList<Event> lineEvents() const
    {
        QList<Event> lines;
        for (const Event &event : port->events) {
            if (event.kind == Event::Kind::RequestToSend)
                lines.append(event);
        }
        return lines;
    }

    // Sends the program directory's SCHEDULED.TXT to its COPY.TXT at 10:01.
    void scheduleCopyAt1001()
    {
        env.writeBytes("SCHEDULED.TXT", "scheduled");
        engine->schedule().add("10:01 " + env.path("SCHEDULED.TXT") + " " + env.path("COPY.TXT"));
    }

    qsizetype scheduleLines() const
    {
        return env.logMessages("KvLog.txt", "Schedule").size();
    }

    QStringList statsLines() const { return env.logMessages("KvLog.txt", "Stats"); }

    TestEnvironment env;
    FakeEngineWindow window;
    RecordingComPort *port = nullptr;
    std::unique_ptr<Engine> engine;
};

// Files sent today, in place of what the engine counted so far: one of priority 1 from a
// queue of 5, two of priority 3, four of priority 10, and a queue of 6 seen at priority 8.
void countFilesOfADay(TransmitStatistics &statistics)
{
    statistics.startDay();
    statistics.fileStarted(0, 5);
    for (int file = 0; file < 2; ++file)
        statistics.fileStarted(2, 0);
    for (int file = 0; file < 4; ++file)
        statistics.fileStarted(9, 0);
    statistics.queueLengthSeen(7, 6);
}

QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second, ms));
}

} // namespace

class MainTickTest : public QObject
{
    Q_OBJECT

private slots:
    void schedule_copiedOnceInTheFirstSecondOfItsMinute()
    {
        TickFixture f(at(10, 0, 30), {}, nullptr);
        f.scheduleCopyAt1001();

        f.tickUntil(at(10, 1, 0));
        QVERIFY(!QFile::exists(f.env.path("copy.txt")));
        f.tickUntil(at(10, 1, 0, 200));
        QCOMPARE(f.env.readBytes("copy.txt"), QByteArray("scheduled"));
        QCOMPARE(f.scheduleLines(), 1);

        QFile::remove(f.env.path("copy.txt"));
        f.tickUntil(at(10, 2, 30));
        QVERIFY(!QFile::exists(f.env.path("copy.txt")));
        QCOMPARE(f.scheduleLines(), 1);
    }

    void schedule_portClosedForTheWholeMinute_notCopiedLater()
    {
        TickFixture f(at(10, 0, 30), {}, nullptr);
        f.scheduleCopyAt1001();
        f.tickUntil(at(10, 0, 50));
        f.engine->transmitPort().closePort();

        f.tickUntil(at(10, 2, 0, 500));
        f.engine->transmitPort().OpenComPort();
        f.tickUntil(at(10, 2, 30));

        QVERIFY(f.engine->transmitPort().ComPortOpen());
        QVERIFY(!QFile::exists(f.env.path("copy.txt")));
        QCOMPARE(f.scheduleLines(), 0);
    }

    void timeLimit_pausesAfterMinuteBoundariesThenKeysAgain()
    {
        TickFixture f(at(10, 0, 30), {{Setting::TxUpTime, "9"}, {Setting::TxDownTime, "10"}});
        const QList<Event> opened = f.lineEvents();
        QCOMPARE(opened.size(), 2); // off before opening, on once open
        QVERIFY(opened.last().on);
        const QDateTime keyedAt = f.env.clock.now();
        QCOMPARE(f.engine->timeLimit().transmitStart(), keyedAt);
        const TransmitTimeLimit::Cycle transmitting = f.engine->timeLimit().cycle(keyedAt);
        QCOMPARE(transmitting.phase, "transmitting");

        f.tickUntil(at(10, 10, 0));
        QCOMPARE(f.lineEvents().size(), 2);
        QVERIFY(!f.port->writes().contains("Transmit Timeout"));

        f.tickUntil(at(10, 10, 1));
        const QList<Event> lines = f.lineEvents();
        QCOMPARE(lines.size(), 3);
        const Event unkeyed = lines.last();
        QVERIFY(!unkeyed.on);
        QVERIFY(unkeyed.time >= at(10, 10, 0));
        // "Transmit Timeout" went out, and had left the wire, before the transmitter was unkeyed.
        const auto timeout = std::find_if(f.port->events.cbegin(), f.port->events.cend(), [](const Event &e) {
            return e.kind == Event::Kind::Write && e.bytes == "Transmit Timeout";
        });
        QVERIFY(timeout != f.port->events.cend());
        QVERIFY(timeout->time >= at(10, 10, 0) && timeout->time < unkeyed.time);
        // The time left that the status page showed was the time the pause then took to begin.
        QCOMPARE(transmitting.secondsLeft, timeout->time.toSecsSinceEpoch() - keyedAt.toSecsSinceEpoch());
        const QDateTime pausedAt = f.env.clock.now();
        const TransmitTimeLimit::Cycle resting = f.engine->timeLimit().cycle(pausedAt);
        QCOMPARE(resting.phase, "paused");
        QVERIFY(f.engine->isPausing());
        QCOMPARE(f.engine->labels().text("lblActivefile"), "Paused");
        QCOMPARE(f.engine->labels().background("lblActivefile"), QColor(255, 255, 0));

        const qsizetype writesDuringPause = f.port->writes().size();
        f.tickUntil(unkeyed.time.addSecs(12));
        const Event keyed = f.lineEvents().at(3);
        QVERIFY(keyed.on);
        // Keyed again in the first tick after more than ten second boundaries.
        QCOMPARE(keyed.time.toSecsSinceEpoch() - unkeyed.time.toSecsSinceEpoch(), 11);
        QCOMPARE(resting.secondsLeft, keyed.time.toSecsSinceEpoch() - pausedAt.toSecsSinceEpoch());
        QVERIFY(keyed.time.addMSecs(-125).toSecsSinceEpoch() - unkeyed.time.toSecsSinceEpoch() <= 10);
        QCOMPARE(f.engine->timeLimit().transmitStart(), keyed.time);
        // Nothing was sent while the transmitter rested, nor during the key-up delay.
        const auto firstAfter = std::find_if(f.port->events.cbegin(), f.port->events.cend(), [&](const Event &e) {
            return e.kind == Event::Kind::Write && e.time > unkeyed.time;
        });
        QVERIFY(firstAfter == f.port->events.cend() || firstAfter->time >= keyed.time.addMSecs(300));
        QVERIFY(f.port->writes().size() >= writesDuringPause);
        QVERIFY(!f.engine->isPausing());
        QVERIFY(f.engine->labels().text("lblActivefile") != "Paused");
        QCOMPARE(f.engine->labels().background("lblActivefile"), QColor(192, 192, 192));
    }

    // The last bytes may still sit in the adapter's own buffer when the port counts nothing
    // waiting: the transmitter is unkeyed only once they have left the line.
    void timeLimit_unkeysOnlyOnceTheLineIsIdle()
    {
        TickFixture f(at(10, 0, 30), {{Setting::TxUpTime, "1"}, {Setting::TxDownTime, "10"}});
        f.port->adapterBuffer = 64;
        f.tickUntil(at(10, 2, 3));
        QVERIFY(f.engine->isPausing());
        QVERIFY(f.port->writes().contains("Transmit Timeout"));
        const Event unkeyed = f.lineEvents().last();
        QVERIFY(!unkeyed.on);
        QVERIFY2(unkeyed.time >= f.port->lineIdleAt(), qPrintable(unkeyed.time.toString("hh:mm:ss.zzz")));
        QVERIFY(unkeyed.time < f.port->lineIdleAt().addMSecs(500));
    }

    // A line far faster than its set rate (the demo's pseudo-terminal) never shows bytes
    // waiting while the engine sends a packet every tick: the pause begins once an adapter's
    // own buffer could have emptied, not after the time those packets took at the rate.
    void timeLimit_lineFasterThanItsRate_pausesOnTime()
    {
        TickFixture f(at(10, 0, 30), {{Setting::TxUpTime, "1"}, {Setting::TxDownTime, "10"}});
        f.port->lineSpeedFactor = 1000;
        f.env.writeBytes("FillFile.txt", QByteArray(1000, 'f'));
        f.tickUntil(at(10, 3, 0));
        QVERIFY(f.engine->statistics().today().fillsSent > 100);
        const QList<Event> lines = f.lineEvents();
        QCOMPARE(lines.size(), 4);
        const Event unkeyed = lines.at(2);
        QVERIFY(!unkeyed.on);
        QVERIFY2(unkeyed.time >= at(10, 2, 0) && unkeyed.time < at(10, 2, 40),
                 qPrintable(unkeyed.time.toString("hh:mm:ss.zzz")));
        QVERIFY(lines.at(3).on);
        QVERIFY(!f.engine->isPausing());
    }

    void stop_unkeysOnlyOnceTheLineIsIdle()
    {
        TickFixture f(at(10, 0, 30));
        f.port->adapterBuffer = 64;
        f.port->blockingWait = [&](int milliseconds) { f.env.clock.advance(milliseconds); };
        f.port->write(SomePacket);
        const QDateTime idle = f.port->lineIdleAt();
        f.engine->stop(f.window);

        const Event unkeyed = f.lineEvents().last();
        QVERIFY(!unkeyed.on);
        QVERIFY2(unkeyed.time >= idle, qPrintable(unkeyed.time.toString("hh:mm:ss.zzz")));
        QCOMPARE(f.port->events.last().kind, Event::Kind::Close);
    }

    void timeLimit_zero_neverUnkeys()
    {
        TickFixture f(at(10, 0, 30), {{Setting::TxUpTime, "0"}});
        for (int i = 0; i < 1500; ++i) {
            f.engine->tick();
            f.env.clock.advance(1000);
        }
        QCOMPARE(f.lineEvents().size(), 2);
        QVERIFY(f.port->requestToSend());
    }

    void statistics_loggedEverySixHoursResetAtMidnight_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("reset");
        QTest::newRow("06:00:00") << 6 << false;
        QTest::newRow("00:00:00") << 0 << true;
    }
    void statistics_loggedEverySixHoursResetAtMidnight()
    {
        QFETCH(int, hour);
        QFETCH(bool, reset);
        const QDateTime boundary(QDate(2026, 3, 2), QTime(hour, 0, 0));
        TickFixture f(boundary.addMSecs(-500));
        f.tickUntil(boundary.addMSecs(-100));
        TransmitStatistics &statistics = f.engine->statistics();
        countFilesOfADay(statistics);
        for (int fill = 0; fill < 3; ++fill)
            statistics.fillInserted();
        f.engine->mainTick().holdPacket(SomePacket); // holds the queues off for this tick
        f.env.clock.setNow(boundary.addMSecs(10));
        f.engine->tick();

        QStringList expected = {"Throughput = 1200 BPS", "Fills Sent: 3", "Files Sent: 7"};
        for (int p = 1; p <= 10; ++p)
            expected << QString("Priority %1 Maximum Count: %2").arg(p, 2, 10, QLatin1Char('0')).arg(p == 1 ? 5 : p == 8 ? 6 : 0);
        QCOMPARE(f.statsLines(), expected);
        QCOMPARE(statistics.today().fillsSent, reset ? 0 : 3);
        QCOMPARE(statistics.today().filesSent[9], reset ? 0 : 4);
        QCOMPARE(statistics.today().maxCount[7], reset ? 0 : 6);
    }

    // A pause that locks onto 00:00 holds that tick's duties until it ends; they then run
    // with the second and time of the tick that paused.
    void statistics_pauseAcrossMidnight_logsTheBlockAndResetsAfterThePause()
    {
        const QDateTime midnight(QDate(2026, 3, 3), QTime(0, 0, 0));
        TickFixture f(midnight.addSecs(-570), {{Setting::TxUpTime, "9"}, {Setting::TxDownTime, "10"}});
        f.tickUntil(midnight.addMSecs(-500));
        TransmitStatistics &statistics = f.engine->statistics();
        countFilesOfADay(statistics);

        f.tickUntil(midnight.addSecs(1));
        QVERIFY(f.engine->isPausing());
        QVERIFY(f.statsLines().isEmpty());
        f.tickUntil(midnight.addSecs(15));
        QVERIFY(!f.engine->isPausing());
        QCOMPARE(f.lineEvents().size(), 4); // keyed at the open, unkeyed at 00:00:00, keyed again

        const QStringList lines = f.statsLines();
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.at(2), "Files Sent: 7");
        QCOMPARE(lines.at(3), "Priority 01 Maximum Count: 5");
        QCOMPARE(lines.at(10), "Priority 08 Maximum Count: 6");
        QCOMPARE(statistics.today().filesSent, (std::array<qint32, 10>{}));
        QCOMPARE(statistics.today().maxCount, (std::array<qint32, 10>{}));
    }

    void statistics_notLoggedAtOtherHours()
    {
        const QDateTime boundary(QDate(2026, 3, 2), QTime(7, 0, 0));
        TickFixture f(boundary.addMSecs(-500));
        f.tickUntil(boundary.addSecs(2));
        QVERIFY(f.statsLines().isEmpty());
    }

    void send_failedPortWrite_stillEmptiesPendingPacket()
    {
        TickFixture f(at(10, 0, 30));
        f.port->failWrites = true;
        f.engine->mainTick().holdPacket(SomePacket);
        f.engine->tick();
        QVERIFY2(f.env.readLines("KvLog.txt").last().contains(" Timer "), qPrintable(f.env.readLines("KvLog.txt").last()));
        // The packet is gone: the next tick, on a port that works again, does not send it.
        f.port->failWrites = false;
        f.env.clock.advance(125);
        f.engine->tick();
        QVERIFY(!f.port->writes().contains(SomePacket));
    }

    void send_packetHostOff_serialOnlyAndSequenceKept()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        TickFixture f(at(10, 0, 30), {{Setting::PacketHost, "0"},
                                      {Setting::UdpAddress, "127.0.0.1"},
                                      {Setting::UdpPort, QString::number(receiver.localPort())}});
        f.engine->mainTick().holdPacket(SomePacket);
        f.engine->tick();
        QCOMPARE(f.port->writes().last(), SomePacket);
        QCOMPARE(f.engine->mainTick().feedSequence(), 1);
        // A datagram sent on loopback has arrived when its send returns: one sent after the
        // tick comes first unless the tick sent one.
        QUdpSocket marker;
        marker.writeDatagram("marker", QHostAddress::LocalHost, receiver.localPort());
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data(), "marker");
    }

    void send_packetHostOn_datagramsNumberedAndWrapping()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        TickFixture f(at(10, 0, 30), {{Setting::PacketHost, "1"},
                                      {Setting::UdpAddress, "127.0.0.1"},
                                      {Setting::UdpPort, QString::number(receiver.localPort())}});
        QList<QByteArray> sequences;
        for (int i = 0; i < 61; ++i) {
            f.engine->mainTick().holdPacket(SomePacket);
            f.engine->tick();
            f.env.clock.advance(1000);
            QTRY_VERIFY(receiver.hasPendingDatagrams());
            const QByteArray datagram = receiver.receiveDatagram().data();
            QCOMPARE(datagram.size(), 1121);
            QCOMPARE(datagram.left(3), "R00");
            QCOMPARE(datagram.mid(5), SomePacket);
            sequences.append(datagram.mid(3, 2));
        }
        QCOMPARE(sequences.first(), "01");
        QCOMPARE(sequences.at(59), "60");
        QCOMPARE(sequences.last(), "01");

        f.engine->stop(f.window);
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data(), "E0000");
    }

    void tick_portNotOpen_showsNoComPortOpen()
    {
        TestEnvironment env;
        auto recording = std::make_unique<RecordingComPort>();
        recording->missingPorts = {1};
        Engine engine(env.programDir(), &env.errors, std::move(recording));
        FakeEngineWindow window;
        engine.start(window);
        QCOMPARE(engine.labels().text("lblDataRate"), "Unable to open Com Port # 1.");
        QCOMPARE(engine.transmitPort().portMessage(), "Unable to open Com Port # 1.");
        engine.tick();
        QCOMPARE(engine.labels().text("lblDataRate"), "No Com Port Open");
    }

    void tick_diagnostics_showSecondAndOutputCount()
    {
        TickFixture f(at(10, 0, 30, 500));
        f.engine->tick(); // second 30 has been seen
        f.engine->toggleDiagnostics();
        f.engine->tick();
        QCOMPARE(f.engine->labels().text("lblStatus2"), "99 30 0000");
        f.env.clock.setNow(at(10, 0, 31));
        f.engine->tick();
        QVERIFY(f.engine->labels().text("lblStatus2").startsWith("31 31 "));
    }

    void blockCompression_waitingFilesPackedAtTheNextQuarterMinute()
    {
        TickFixture f(at(10, 0, 1), {{Setting::CompressNbrFiles, "3"}}, nullptr);
        for (const QString &name : QStringList{"PROD1.TXT", "PROD2.TXT", "PROD3.TXT"})
            f.env.writeBytes("QmData/KvPri11/" + name, QByteArray(5000, 'w'));
        const QDir waiting(f.env.path("QmData/KvPri11"));

        f.tickUntil(at(10, 0, 15));
        QCOMPARE(waiting.entryList(QDir::Files).size(), 3);
        QVERIFY(!f.engine->queues().entries(9).contains("Comp1000.ZIP"));

        f.tickUntil(at(10, 0, 16));
        QCOMPARE(waiting.entryList(QDir::Files), QStringList());
        QVERIFY(f.engine->queues().entries(9).contains("Comp1000.ZIP"));
    }

    void identification_countsDownAtSecondThirtyAndRestarts()
    {
        int identifications = 0;
        TickFixture f(at(10, 0, 31), {{Setting::CWIDTime, "2"}}, std::make_unique<CountingDuties>(identifications));
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "2");
        f.tickUntil(at(10, 1, 31));
        QCOMPARE(f.engine->identificationCountdown().minutesText(), " 1");
        QCOMPARE(identifications, 0);
        f.tickUntil(at(10, 2, 31));
        QCOMPARE(identifications, 1);
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "2");
    }

    void identification_intervalZero_neverIdentifies()
    {
        int identifications = 0;
        TickFixture f(at(10, 0, 31), {{Setting::CWIDTime, "0"}}, std::make_unique<CountingDuties>(identifications));
        f.tickUntil(at(10, 5, 0));
        QCOMPARE(identifications, 0);
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "0");
    }

    void activity_blinksOnlyWhileBytesWait()
    {
        TickFixture f(at(10, 0, 30), {{Setting::FillFile, "/nonexistent/FillFile.txt"}});
        const QColor red(255, 0, 0);
        const QColor yellow(255, 255, 0);
        QCOMPARE(f.engine->labels().background("imgActivity"), red);
        f.engine->mainTick().holdPacket(SomePacket);
        f.engine->tick(); // the packet goes to the port
        f.env.clock.advance(125);
        f.engine->tick();
        QCOMPARE(f.engine->labels().background("imgActivity"), yellow);
        f.env.clock.advance(125);
        f.engine->tick();
        QCOMPARE(f.engine->labels().background("imgActivity"), red);
        f.env.clock.advance(20000); // drained at 1200 baud
        f.engine->tick();
        f.engine->tick();
        QCOMPARE(f.engine->labels().background("imgActivity"), red);
    }

    void tick_statisticsLabels()
    {
        TickFixture f(at(10, 0, 30));
        f.engine->statistics().countCompression(234567, 100000); // a ratio of 2.34567
        f.engine->tick();
        QCOMPARE(f.engine->labels().text("lblCompressionRatio"), "Compression Ratio = 2.3457:1");
        QCOMPARE(f.engine->labels().text("lblDataRate"), "Transmitting 1200 BPS");
        QCOMPARE(f.engine->labels().text("lblThroughput"), "Throughput = 2814 BPS");
    }

    // The fill file passing through queue 10 of an idle station changes nothing worth
    // keeping across a restart: the journal is not rewritten for it. A product is.
    void journal_idleFillCycles_leaveItUnwritten()
    {
        TickFixture f(at(10, 0, 0));
        f.env.writeBytes("FillFile.txt", QByteArray(500, 'f'));
        f.tickUntil(at(10, 0, 5));
        const QString journal = f.env.path("QmData/KvJournal.txt");
        QVERIFY(QFile::remove(journal));
        const qint32 fillsBefore = f.engine->statistics().today().fillsSent;

        int writes = 0;
        while (f.env.clock.now() < at(10, 1, 5)) {
            f.engine->tick();
            if (QFile::remove(journal))
                ++writes;
            f.env.clock.advance(125);
        }
        QVERIFY(f.engine->statistics().today().fillsSent - fillsBefore >= 3);
        QCOMPARE(writes, 0);

        f.env.writeBytes("QmData/KvPri3/PROD.TXT", "product");
        f.tickUntil(at(10, 1, 6));
        QVERIFY(f.env.readBytes("QmData/KvJournal.txt").contains("PROD.TXT"));
    }

    // A file whose sending goes on from before a crash counts among the files sent, and
    // its queue among the longest seen.
    void journal_resumedFileInProgress_countedAsStarted()
    {
        TickFixture f(at(10, 0, 0), {}, std::make_unique<TickDuties>(),
                      {{"QmData/KvJournal.txt", "KvJournal 1\nS 5 1 ABC.TXT\nQ 5 ABC.TXT\nQ 5 NEXT.TXT\n"},
                       {"QmData/KvSent/ABC.TXT", QByteArray(3000, 'a')},
                       {"QmData/KvXmit/NEXT.TXT", "next"}});
        QCOMPARE(f.engine->queues().sending(4).sentName, "ABC.TXT");
        QCOMPARE(f.engine->statistics().today().filesSent[4], 1);
        QCOMPARE(f.engine->statistics().today().maxCount[4], 2);
        QCOMPARE(f.engine->labels().text("lblFilesSent"), "1");
    }

    // A station started before its serial adapter is there takes files in and tries the
    // port every two seconds, saying so in its status line; once the device is there the
    // port opens and what was queued goes out.
    void portMissingAtStartUp_opensOnceItAppearsAndTakesFilesInMeanwhile()
    {
        TickFixture f(at(10, 0, 0), {}, std::make_unique<TickDuties>(), {}, {1});
        f.env.writeBytes("QmData/KvPri3/PROD.TXT", "product");
        f.tickUntil(at(10, 0, 5));

        QVERIFY(!f.port->isOpen());
        QCOMPARE(f.engine->queues().entries(2), QStringList{"PROD.TXT"});
        QVERIFY(f.port->writes().isEmpty());
        QCOMPARE(f.engine->status().summary(),
                 "Serial port COM1 cannot be opened: No such file or directory, retrying, Throughput = 1200 BPS");

        f.port->missingPorts.clear();
        f.tickUntil(at(10, 0, 9));
        QVERIFY(f.engine->transmitPort().ComPortOpen());
        QVERIFY(f.port->requestToSend());
        QVERIFY(f.port->writtenBytes().contains("/PFPROD.TXT"));
        QCOMPARE(f.env.logMessages("KvLog.txt", "Comm1"), QStringList{"Com Port # 1 (COM1) opened for transmit."});
        QVERIFY2(!f.engine->status().summary().contains("Serial port"), qPrintable(f.engine->status().summary()));
    }
};

QTEST_GUILESS_MAIN(MainTickTest)
#include "tst_maintick.moc"
