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

#include "BenchTiming.h"
#include "ClientSwarm.h"
#include "FeedSocket.h"
#include "ServerProcess.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using BenchTiming::Clock;
using BenchTiming::milliseconds;

constexpr long DefaultInFlight = 10; // datagrams ahead of the slowest client
constexpr long WarmUpPackets = 100;
constexpr double MeasureSeconds = 10.0;

struct Figures
{
    double packetsPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double cpuMsPerPacket = 0;
    double peakMegabytes = 0;
    int dropped = 0;
    int connected = 0;
};

Figures run(ServerProcess &server, int clients, long inFlight)
{
    ClientSwarm swarm(server.clientPort(), clients);
    swarm.settle();

    FeedSocket feeder(server.feedPort());
    std::vector<Clock::time_point> sent;
    std::vector<Clock::time_point> done;
    server.resetPeak();
    double cpuAtStart = 0;
    long firstMeasured = -1;
    Clock::time_point measureStart;
    const auto onReached = [&](long packets) {
        const auto now = Clock::now();
        while (long(done.size()) < packets)
            done.push_back(now);
    };
    for (;;) {
        while (long(sent.size()) - swarm.slowestPackets() < inFlight) {
            sent.push_back(Clock::now());
            feeder.send(long(sent.size()));
        }
        swarm.poll(1, onReached);
        if (firstMeasured < 0 && long(done.size()) >= WarmUpPackets) {
            firstMeasured = long(done.size());
            measureStart = Clock::now();
            cpuAtStart = server.cpuSeconds();
        }
        if (firstMeasured >= 0 && milliseconds(Clock::now() - measureStart) >= MeasureSeconds * 1000)
            break;
        if (swarm.connected() == 0)
            break;
    }
    const long lastMeasured = long(done.size());
    const double seconds = milliseconds(Clock::now() - measureStart) / 1000;
    const double cpu = server.cpuSeconds() - cpuAtStart;

    // Let what is still in flight arrive, so the next run starts with an empty queue.
    const auto drain = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < drain && long(done.size()) < long(sent.size()))
        swarm.poll(10, onReached);

    std::vector<double> delays;
    for (long packet = std::max(firstMeasured, 0L); packet < lastMeasured; ++packet)
        delays.push_back(milliseconds(done[size_t(packet)] - sent[size_t(packet)]));
    std::sort(delays.begin(), delays.end());
    Figures figures;
    const long measured = lastMeasured - std::max(firstMeasured, 0L);
    if (!delays.empty() && seconds > 0) {
        figures.packetsPerSecond = double(measured) / seconds;
        figures.medianMs = BenchTiming::percentile(delays, 0.5);
        figures.p99Ms = BenchTiming::percentile(delays, 0.99);
        figures.cpuMsPerPacket = cpu * 1000 / double(measured);
    }
    figures.peakMegabytes = double(server.peakKilobytes()) / 1024;
    figures.dropped = swarm.dropped();
    figures.connected = swarm.connected();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long inFlight = argc > 1 ? std::max(1L, std::atol(argv[1])) : DefaultInFlight;
    ServerProcess server;
    if (!server.start())
        return 1;
    std::printf("Pellador serving benchmark: closed-loop feed %ld datagrams ahead, %.0f s measured per run\n",
                inFlight, MeasureSeconds);
    std::printf("%8s %14s %12s %10s %14s %12s %9s\n", "clients", "packets/s", "median ms", "p99 ms",
                "cpu ms/packet", "peak RSS MB", "dropped");
    for (const int clients : {10, 100, 500}) {
        const Figures f = run(server, clients, inFlight);
        std::printf("%8d %14.1f %12.1f %10.1f %14.3f %12.1f %9d\n", clients, f.packetsPerSecond, f.medianMs, f.p99Ms,
                    f.cpuMsPerPacket, f.peakMegabytes, f.dropped);
        std::fflush(stdout);
    }
    server.stop();
    return 0;
}
