// Cost of one main-timer tick with nothing to send (the engine's resting load).
#include "bench/engine/EngineBenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace quellmark;
using namespace quellmark::kestrova;

// Each tick is followed by a 125 ms step of the manual clock, so one round of 2000 ticks covers
// 250 simulated seconds while only the tick calls cost real time.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The fill-file setting names a path that cannot exist, so there is no fill file for the tick
    // to read.
    BenchEngine bench({{Setting::FillFile, QStringLiteral("/nonexistent/FillFile.txt")}});

    constexpr int Rounds = 7;
    constexpr int TicksPerRound = 2000;
    QList<double> microseconds;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < TicksPerRound; ++i) {
            bench.engine->tick();
            bench.clock.advance(125);
        }
        // The mean cost of one tick in this round, in microseconds, including the clock step.
        microseconds.append(double(timer.nsecsElapsed()) / 1000.0 / TicksPerRound);
    }
    // After sorting the 7 round means, index Rounds / 2 = 3 is the median, the first is the best
    // and the last the worst.
    std::sort(microseconds.begin(), microseconds.end());
    QTextStream(stdout) << "idle tick: median " << microseconds[Rounds / 2] << " us, best " << microseconds.first()
                        << " us, worst " << microseconds.last() << " us (" << Rounds << " x " << TicksPerRound
                        << " ticks)\n";
    return 0;
}
