// The client-list storm: 20 clients read a feed of 10 packets a second from the real
// Pellador while 2,000 connections, about 34 a second, each log on with a different 2 kB
// identification and leave. Reports the readers dropped and how late packets reach the
// slowest reader. A packet that arrives while the server idles waits up to one idle tick
// (125 ms) by design; "late" is the delay beyond that tick.

#include "bench/server/BenchTiming.h"
#include "bench/server/ClientSwarm.h"
#include "bench/server/FeedSocket.h"
#include "bench/server/ServerProcess.h"
#include "common/wire/InvertBytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace quellmark;

namespace {

using BenchTiming::Clock;
using BenchTiming::milliseconds;

constexpr int Readers = 20;
constexpr int StormConnections = 2000;
// At 34 a second, 2,000 connections take about 59 seconds, which sets the length of the run.
constexpr double StormPerSecond = 34;
constexpr double FeedPerSecond = 10;
constexpr double IdleTickMs = 125;
// A packet later than this beyond the idle tick fails the run.
constexpr double LateLimitMs = 100;

// Turns a rate into the interval between events; 10 a second gives 100 ms.
Clock::duration secondsApart(double perSecond)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
}

// Each logon differs by its number. The name "storm7" (6 bytes) repeated 1960/6 = 326 times gives
// 1956 bytes, and the whole logon is passed through InvertBytes.
QByteArray stormLogon(int number)
{
    const QByteArray name = "storm" + QByteArray::number(number);
    return InvertBytes("ByteBlast Client|NM-" + name + '-' + name.repeated(1960 / int(name.size())) + "|V2");
}

// Passing connections: each is opened, sends its logon as soon as it can and is closed.
class Storm
{
public:
    explicit Storm(quint16 port)
    {
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons(port);
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Storm()
    {
        for (const Pending &pending : m_pending)
            close(pending.fd);
    }

    int opened() const { return m_opened; }
    int unsent() const { return m_unsent; }

    // A non-blocking connect normally fails with EINPROGRESS; any other failure counts the
    // connection as unsent at once. The logon is numbered by m_opened, and the connection gets two
    // seconds to send it.
    void open()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ++m_opened;
        if (connect(fd, reinterpret_cast<const sockaddr *>(&m_server), sizeof m_server) != 0 && errno != EINPROGRESS) {
            close(fd);
            ++m_unsent;
            return;
        }
        m_pending.push_back({fd, stormLogon(m_opened), Clock::now() + std::chrono::seconds(2)});
    }

    // Sends what the connections could not send yet; gives up on one after two seconds.
    void service()
    {
        const auto now = Clock::now();
        // Works front to back and stops at the first connection that cannot send yet and still has
        // time, so the connections opened after it wait behind it.
        while (!m_pending.empty()) {
            Pending &first = m_pending.front();
            const ssize_t sent = send(first.fd, first.logon.constData(), size_t(first.logon.size()), MSG_NOSIGNAL);
            // EAGAIN or ENOTCONN before the deadline means the socket is not ready yet; the send
            // is tried again on the next call.
            if (sent < 0 && (errno == EAGAIN || errno == ENOTCONN) && now < first.deadline)
                break;
            // A partial send, any other error or a passed deadline counts as unsent; the socket is
            // closed in every case.
            if (sent != first.logon.size())
                ++m_unsent;
            close(first.fd);
            m_pending.pop_front();
        }
    }

private:
    // One connection still waiting to send its logon, with the time after which it gives up.
    struct Pending
    {
        int fd;
        QByteArray logon;
        Clock::time_point deadline;
    };

    sockaddr_in m_server = {};
    std::deque<Pending> m_pending;
    int m_opened = 0;
    int m_unsent = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerProcess server;
    if (!server.start())
        return 1;
    ClientSwarm readers(server.clientPort(), Readers);
    readers.settle();

    FeedSocket feeder(server.feedPort());
    Storm storm(server.clientPort());
    std::vector<Clock::time_point> sent;
    std::vector<Clock::time_point> reached;
    // Pairs with sent: reached[i] is the time at which the count reported by the readers first
    // covered packet i+1.
    const auto onReached = [&](long packets) {
        const auto now = Clock::now();
        while (long(reached.size()) < packets)
            reached.push_back(now);
    };
    const auto start = Clock::now();
    auto nextPacket = start;
    auto nextConnection = start;
    // Runs until every storm connection is opened or no reader is left; the feed and the storm
    // each keep their own schedule.
    while (storm.opened() < StormConnections && readers.connected() > 0) {
        const auto now = Clock::now();
        if (now >= nextPacket) {
            sent.push_back(now);
            feeder.send(long(sent.size()));
            // Advances by the schedule rather than from now, so a late loop catches up and the
            // feed averages 10 packets a second.
            nextPacket += secondsApart(FeedPerSecond);
        }
        if (now >= nextConnection) {
            storm.open();
            nextConnection += secondsApart(StormPerSecond);
        }
        storm.service();
        readers.poll(1, onReached);
    }
    const double stormSeconds = milliseconds(Clock::now() - start) / 1000;
    const auto drain = Clock::now() + std::chrono::seconds(3);
    // Keeps servicing the storm during the drain, so waiting connections either send their logon
    // or time out.
    while (Clock::now() < drain && reached.size() < sent.size()) {
        storm.service();
        readers.poll(10, onReached);
    }

    std::vector<double> delays;
    // Only packets that reached are measured; any still missing after the drain add no delay.
    for (size_t packet = 0; packet < reached.size(); ++packet)
        delays.push_back(milliseconds(reached[packet] - sent[packet]));
    std::sort(delays.begin(), delays.end());
    // Delay beyond the idle tick: 180 ms is 55 ms late, and 90 ms is 0.
    const auto late = [](double delay) { return std::max(0.0, delay - IdleTickMs); };
    const double maxDelay = BenchTiming::percentile(delays, 1.0);
    const long tooLate = long(std::count_if(delays.begin(), delays.end(),
                                            [&](double delay) { return late(delay) > LateLimitMs; }));

    std::printf("Pellador client-list storm: %d readers, feed %.0f packets/s, %d passing connections at %.0f/s "
                "with different 2 kB logons\n",
                Readers, FeedPerSecond, StormConnections, StormPerSecond);
    std::printf("storm took %.1f s, %d connections opened, %d could not send their logon\n", stormSeconds,
                storm.opened(), storm.unsent());
    std::printf("packets sent %zu, reached every reader %zu, readers dropped %d\n", sent.size(), reached.size(),
                readers.dropped());
    std::printf("delay to slowest reader: median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                BenchTiming::percentile(delays, 0.5), BenchTiming::percentile(delays, 0.99), maxDelay);
    std::printf("late beyond the %.0f ms idle tick: max %.1f ms, packets late by more than %.0f ms: %ld\n", IdleTickMs,
                late(maxDelay), LateLimitMs, tooLate);
    server.stop();
    // Passes only when no reader dropped and no packet was late by more than LateLimitMs; 2 marks
    // a failed run, 1 a server that did not start.
    return readers.dropped() == 0 && tooLate == 0 ? 0 : 2;
}
