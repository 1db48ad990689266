/*
 * Checks ServingSchedule's pacing at the 10 ms busy interval. At each tick's start packetsDue says
 * how many packets are owed, and at its end nextDelay turns the interval chosen and the packets
 * served into the wait before the next tick. The table traces catching up after late ticks, the
 * limit after a long stall, and idle ticks that owe nothing.
 */
#include "server/core/ServingSchedule.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

constexpr int Busy = 10;
// The same 10 and 125 ms the serving loop reports as mainInterval.
constexpr int Idle = 125;

// One tick: when it starts and ends (monotonic ms), the interval chosen for the next and
// the packets it served (0: all it was owed).
struct Tick
{
    qint64 start;
    qint64 end;
    int interval;
    int served = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Tick>)

class ServingScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void ticks_servePacketsAndWaitUntilNextDue_data()
    {
        QTest::addColumn<QList<Tick>>("ticks");
        QTest::addColumn<QList<int>>("packets");
        QTest::addColumn<QList<int>>("delays");
        // Waits count from each tick's start: a tick from 0 to 3 waits 7, one from 10 to 12 waits
        // 8.
        QTest::newRow("on time, serving time taken off the wait")
            << QList<Tick>{{0, 3, Busy}, {10, 12, Busy}, {20, 20, Busy}} << QList<int>{1, 1, 1}
            << QList<int>{7, 8, 10};
        QTest::newRow("timer a little late every time does not drift")
            << QList<Tick>{{0, 0, Busy}, {11, 11, Busy}, {21, 21, Busy}, {31, 31, Busy}} << QList<int>{1, 1, 1, 1}
            << QList<int>{10, 9, 9, 9};
        // At 35 the ticks due at 10, 20 and 30 are owed, so 3 are served; the next is due at 40, 4
        // ms after the end at 36.
        QTest::newRow("late tick serves the ticks it missed")
            << QList<Tick>{{0, 0, Busy}, {35, 36, Busy}, {40, 40, Busy}} << QList<int>{1, 3, 1}
            << QList<int>{10, 4, 10};
        QTest::newRow("late tick with too few packets keeps the interval")
            << QList<Tick>{{0, 0, Busy}, {35, 36, Busy, 1}, {45, 45, Busy}} << QList<int>{1, 3, 1}
            << QList<int>{10, 9, 10};
        QTest::newRow("tick longer than the interval, next one at once")
            << QList<Tick>{{0, 15, Busy}, {15, 16, Busy}} << QList<int>{1, 1} << QList<int>{0, 4};
        // At 500 only 5 packets are owed, not 50, and the wait is 0.
        QTest::newRow("long stall makes good a few ticks only")
            << QList<Tick>{{0, 0, Busy}, {500, 501, Busy}, {501, 502, Busy}} << QList<int>{1, 5, 1}
            << QList<int>{10, 0, 9};
        QTest::newRow("idle ticks owe nothing")
            << QList<Tick>{{0, 0, Idle}, {400, 401, Busy}, {410, 410, Busy}} << QList<int>{1, 1, 1}
            << QList<int>{125, 9, 10};
        QTest::newRow("queue emptied, back to idle")
            << QList<Tick>{{0, 0, Busy}, {30, 31, Idle}, {156, 156, Idle}} << QList<int>{1, 3, 1}
            << QList<int>{10, 124, 125};
    }
    void ticks_servePacketsAndWaitUntilNextDue()
    {
        QFETCH(QList<Tick>, ticks);
        QFETCH(QList<int>, packets);
        QFETCH(QList<int>, delays);
        ServingSchedule schedule(Busy);
        QList<int> served;
        QList<int> waited;
        for (const Tick &tick : ticks) {
            served.append(schedule.packetsDue(tick.start));
            // The packets actually served, which may be fewer than were due.
            waited.append(schedule.nextDelay(tick.end, tick.interval, tick.served > 0 ? tick.served : served.last()));
        }
        QCOMPARE(served, packets);
        QCOMPARE(waited, delays);
    }

    // Over a long run of ticks that each fire 1.4 ms late and take 2 ms, a hundred
    // intervals serve a hundred packets.
    void steadyLateness_keepsOnePacketPerInterval()
    {
        ServingSchedule schedule(Busy);
        double now = 0;
        int packets = 0;
        for (int tick = 0; tick < 100; ++tick) {
            const int due = schedule.packetsDue(qint64(now));
            packets += due;
            now += 2;
            now += schedule.nextDelay(qint64(now), Busy, due) + 1.4;
        }
        // 100 intervals of 10 ms plus at most 5 ms, so the lateness does not pile up.
        QVERIFY2(now <= 100 * Busy + 5, qPrintable(QString::number(now)));
        QCOMPARE(packets, 100);
    }
};

QTEST_GUILESS_MAIN(ServingScheduleTest)
#include "tst_servingschedule.moc"
