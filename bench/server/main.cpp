// Feeds the real Pellador over loopback UDP as fast as it serves (a few datagrams ahead of
// the slowest client) and measures, for 10, 100 and 500 clients that read everything:
// packets a second delivered to every client, the delay from datagram to the last client,
// the server's processor time per packet and its peak memory.
//
// The feed keeps up to ten datagrams ahead (the first argument sets another number): the
// server then has a packet waiting even while 500 clients are slow to read, and is
// measured at its busy rate, with the queue below the fifteen packets of its overload
// rule (above five it logs its queue warning). With fewer ahead the queue runs dry
// whenever the clients lag, and each time the server waits for its idle tick (125 ms);
// the figures then measure the clients' reading as well.
//
// A second argument measures one number of clients alone; BENCH_PELLADOR names another
// build of the server to measure, so that two builds can be compared back to back.

#include "bench/server/ServerProcess.h"
#include "bench/server/ServingRun.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long DefaultInFlight = 10; // datagrams ahead of the slowest client

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long inFlight = argc > 1 ? std::max(1L, std::atol(argv[1])) : DefaultInFlight;
    const QList<int> clientCounts = argc > 2 ? QList<int>{std::max(1, std::atoi(argv[2]))} : QList<int>{10, 100, 500};
    ServerProcess server;
    if (!server.start())
        return 1;
    std::printf("Pellador serving benchmark: closed-loop feed %ld datagrams ahead, %.0f s measured per run\n",
                inFlight, ServingMeasureSeconds);
    std::printf("%8s %14s %12s %10s %14s %12s %9s\n", "clients", "packets/s", "median ms", "p99 ms",
                "cpu ms/packet", "peak RSS MB", "dropped");
    for (const int clients : clientCounts) {
        const ServingFigures f = measureServing(server, clients, inFlight);
        std::printf("%8d %14.1f %12.1f %10.1f %14.3f %12.1f %9d\n", clients, f.packetsPerSecond, f.medianMs, f.p99Ms,
                    f.cpuMsPerPacket, f.peakMegabytes, f.dropped);
        std::fflush(stdout);
    }
    server.stop();
    return 0;
}
