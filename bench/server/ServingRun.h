#pragma once

class ServerProcess;

constexpr double ServingMeasureSeconds = 10.0;
constexpr double IdleMeasureSeconds = 5.0;

// One measured run of the real Pellador: the feed kept inFlight datagrams ahead of the
// slowest of that many reading clients, ServingMeasureSeconds measured after a warm-up.
struct ServingFigures
{
    double packetsPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double cpuMsPerPacket = 0;
    double peakMegabytes = 0;
    int dropped = 0;
    int connected = 0;
};

ServingFigures measureServing(ServerProcess &server, int clients, long inFlight);

// The server's processor time, in milliseconds a second, while that many clients stay
// connected and no packet comes: what the connections cost between packets.
double measureIdleCpu(ServerProcess &server, int clients);
