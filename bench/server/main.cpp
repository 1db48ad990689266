// Feeds the real Pellador over loopback UDP as fast as it serves (a few datagrams ahead of
// the slowest client) and measures, for 10, 100 and 500 clients that read everything:
// packets a second delivered to every client, the delay from datagram to the last client,
// the server's processor time per packet and its peak memory; then, with the same number
// of clients connected and no feed, the server's processor time a second while idle.
//
// The feed keeps up to ten datagrams ahead (the first argument sets another number): the
// server then has a packet waiting even while 500 clients are slow to read, and is
// measured at its busy rate, with the queue below the fifteen packets of its overload
// rule (above five it logs its queue warning). With fewer ahead the queue runs dry
// whenever the clients lag, and each time the server waits for its idle tick (125 ms);
// the figures then measure the clients' reading as well.
//
// A second argument measures one number of clients alone; BENCH_PELLADOR names another
// build of the server to measure. BENCH_BASELINE names a second build (an older one, say):
// the two are then measured in turn, three times each, so that both figures come from one
// sitting and a change in the machine's load shows as spread rather than as a difference.

#include "bench/server/ServerProcess.h"
#include "bench/server/ServingRun.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long DefaultInFlight = 10; // datagrams ahead of the slowest client
constexpr int ComparedRounds = 3;

struct Build
{
    const char *label;
    QString program;
};

// False when the server does not start.
bool measureBuild(const Build &build, const QList<int> &clientCounts, long inFlight)
{
    ServerProcess server(build.program);
    if (!server.start())
        return false;
    for (const int clients : clientCounts) {
        const ServingFigures f = measureServing(server, clients, inFlight);
        const double idle = measureIdleCpu(server, clients);
        std::printf("%-9s %8d %10.1f %10.1f %8.1f %14.3f %13.2f %12.1f %8d\n", build.label, clients,
                    f.packetsPerSecond, f.medianMs, f.p99Ms, f.cpuMsPerPacket, idle, f.peakMegabytes, f.dropped);
        std::fflush(stdout);
    }
    server.stop();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long inFlight = argc > 1 ? std::max(1L, std::atol(argv[1])) : DefaultInFlight;
    const QList<int> clientCounts = argc > 2 ? QList<int>{std::max(1, std::atoi(argv[2]))} : QList<int>{10, 100, 500};
    const Build current{"this", ServerProcess::thisBuild()};
    const QString baseline = qEnvironmentVariable("BENCH_BASELINE");
    QList<Build> builds;
    for (int round = 0; round < (baseline.isEmpty() ? 1 : ComparedRounds); ++round) {
        if (!baseline.isEmpty())
            builds.append({"baseline", baseline});
        builds.append(current);
    }
    std::printf("Pellador serving benchmark: closed-loop feed %ld datagrams ahead, %.0f s measured per run, "
                "%.0f s idle\n",
                inFlight, ServingMeasureSeconds, IdleMeasureSeconds);
    std::printf("%-9s %8s %10s %10s %8s %14s %13s %12s %8s\n", "build", "clients", "packets/s", "median ms",
                "p99 ms", "cpu ms/packet", "idle cpu ms/s", "peak RSS MB", "dropped");
    for (const Build &build : builds) {
        if (!measureBuild(build, clientCounts, inFlight))
            return 1;
    }
    return 0;
}
