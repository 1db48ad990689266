#pragma once

#include "common/wire/EmwinPacket.h"

#include <QByteArray>

#include <functional>
#include <vector>

// Many ByteBlaster clients on 127.0.0.1 that log on and read everything, driven by one
// epoll loop. Each counts the whole packets it has received.
class ClientSwarm
{
public:
    static constexpr qsizetype PacketSize = quellmark::EmwinPacket::PacketSize;

    ClientSwarm(quint16 port, int clients);
    ~ClientSwarm();

    // Gives the server two seconds to take every connection and logon.
    void settle();
    int connected() const { return m_connected; }
    int dropped() const { return m_dropped; }
    // Waits up to timeoutMs for data; calls packetsReached(n) whenever the slowest client
    // has received n whole packets in all.
    void poll(int timeoutMs, const std::function<void(long)> &packetsReached);
    long slowestPackets() const { return m_slowest; }
    long totalPackets() const;

private:
    void readClient(size_t index);
    void dropClient(size_t index);
    void updateSlowest();

    int m_epoll = -1;
    std::vector<int> m_sockets;
    std::vector<long long> m_bytes;
    std::vector<long> m_reached; // how many clients have each packet number
    int m_connected = 0;
    int m_dropped = 0;
    long m_slowest = 0;
};
