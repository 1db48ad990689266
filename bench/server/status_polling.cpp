// The status page must not delay a packet: the real Pellador serves 500 reading clients
// over a closed-loop feed, once alone, once with the figures polled ten times a second, and
// once with bursts of 100 concurrent page loads (the page, its code and style, the figures)
// every second. The delivery rate with the page in use should stay within 1% of the rate
// without.

#include "bench/server/ServerProcess.h"
#include "bench/server/ServingRun.h"
#include "bench/status/StatusPoller.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Clients = 500;
constexpr long InFlight = 10;

void print(const char *caption, const ServingFigures &f)
{
    std::printf("%-26s %12.1f %10.1f %10.1f %14.3f %8d\n", caption, f.packetsPerSecond, f.medianMs, f.p99Ms,
                f.cpuMsPerPacket, f.dropped);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerProcess server;
    if (!server.start())
        return 1;
    std::printf("Pellador with %d clients and its status page\n", Clients);
    std::printf("%-26s %12s %10s %10s %14s %8s\n", "", "packets/s", "median ms", "p99 ms", "cpu ms/packet",
                "dropped");
    const ServingFigures alone = measureServing(server, Clients, InFlight);
    print("without polling", alone);
    bool withinTarget = true;
    for (const StatusPoller::Load &polling : StatusPoller::Loads) {
        StatusPoller poller(server.statusPort(), polling.loadsPerBatch, polling.intervalMs);
        const ServingFigures polled = measureServing(server, Clients, InFlight);
        print(polling.caption, polled);
        const double change = alone.packetsPerSecond > 0
                                  ? 100.0 * (polled.packetsPerSecond - alone.packetsPerSecond) / alone.packetsPerSecond
                                  : 0;
        std::printf("%-26s page loads answered %ld, failed %ld; delivery rate change %+.2f%% (target within 1%%)\n",
                    "", poller.completed(), poller.failed(), change);
        withinTarget = withinTarget && std::fabs(change) <= 1.0 && poller.completed() > 0;
    }
    server.stop();
    return withinTarget ? 0 : 2;
}
