/*
 * Measures a server process through a client swarm and a feed socket. measureServing keeps
 * inFlight numbered datagrams ahead of the slowest client and times each packet from send to
 * reach. Its measuring window opens after a warm-up and closes after ServingMeasureSeconds, or as
 * soon as no client is connected. It then reports the rate, delay percentiles and CPU per packet.
 * measureIdleCpu only polls connected clients and reports the server's CPU per second.
 */
#include "bench/server/ServingRun.h"

#include "bench/server/BenchTiming.h"
#include "bench/server/ClientSwarm.h"
#include "bench/server/FeedSocket.h"
#include "bench/server/ServerProcess.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using BenchTiming::Clock;
using BenchTiming::milliseconds;

// Delays and CPU spent before this many packets have reached are left out of the figures.
constexpr long WarmUpPackets = 100;

} // namespace

ServingFigures measureServing(ServerProcess &server, int clients, long inFlight)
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
    // Stamps one time for each newly counted packet, so done[i] pairs with sent[i]; a count that
    // jumps from 3 to 6 gives done[3..5] the same time.
    const auto onReached = [&](long packets) {
        const auto now = Clock::now();
        while (long(done.size()) < packets)
            done.push_back(now);
    };
    for (;;) {
        // With inFlight 10, sent at 25 and the slowest client at 15, nothing is sent; once the
        // slowest reaches 16, packet 26 goes out.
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
        if (firstMeasured >= 0 && milliseconds(Clock::now() - measureStart) >= ServingMeasureSeconds * 1000)
            break;
        if (swarm.connected() == 0)
            break;
    }
    // Taken before the drain, so packets that arrive during it add nothing to the rate.
    const long lastMeasured = long(done.size());
    const double seconds = milliseconds(Clock::now() - measureStart) / 1000;
    const double cpu = server.cpuSeconds() - cpuAtStart;

    // Let what is still in flight arrive, so the next run starts with an empty queue.
    const auto drain = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < drain && long(done.size()) < long(sent.size()))
        swarm.poll(10, onReached);

    std::vector<double> delays;
    // Clamped to 0 so that a run that never got past the warm-up still yields its delays.
    for (long packet = std::max(firstMeasured, 0L); packet < lastMeasured; ++packet)
        delays.push_back(milliseconds(done[size_t(packet)] - sent[size_t(packet)]));
    std::sort(delays.begin(), delays.end());
    ServingFigures figures;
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

double measureIdleCpu(ServerProcess &server, int clients)
{
    ClientSwarm swarm(server.clientPort(), clients);
    swarm.settle();
    const double cpuAtStart = server.cpuSeconds();
    const auto start = Clock::now();
    while (milliseconds(Clock::now() - start) < IdleMeasureSeconds * 1000)
        swarm.poll(10, [](long) {});
    // For example, 0.05 CPU seconds over 5 seconds gives 10 ms a second.
    return (server.cpuSeconds() - cpuAtStart) * 1000 / (milliseconds(Clock::now() - start) / 1000);
}
