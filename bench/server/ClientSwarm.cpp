/*
 * Opens the given number of TCP clients to the server on loopback, sends each one logon, then
 * reads all of them without blocking through one epoll set. Each client's received bytes are
 * counted; m_reached counts, for each packet number, how many clients have that packet whole, and
 * m_slowest is the first packet number not yet held by every connected client. poll() runs
 * readClient on the ready sockets and reports m_slowest whenever it moves. A client whose socket
 * closes or fails is dropped and no longer counts towards every client.
 */
#include "bench/server/ClientSwarm.h"

#include "common/wire/InvertBytes.h"

#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellmark;

ClientSwarm::ClientSwarm(quint16 port, int clients)
    : m_epoll(epoll_create1(0))
    , m_sockets(size_t(clients), -1)
    , m_bytes(size_t(clients), 0)
{
    const QByteArray logon = InvertBytes("ByteBlast Client|NM-bench@example.org|V2");
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (size_t i = 0; i < m_sockets.size(); ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // A client that cannot connect keeps -1 in its slot and is not counted as connected.
        if (connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
            close(fd);
            continue;
        }
        // The logon is written while the socket still blocks; it becomes non-blocking only
        // afterwards for the reads.
        [[maybe_unused]] const ssize_t sent = write(fd, logon.constData(), size_t(logon.size()));
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        epoll_event event = {};
        event.events = EPOLLIN;
        // The client's index travels with each event, so poll() can find its socket and byte
        // count.
        event.data.u64 = i;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
        m_sockets[i] = fd;
        ++m_connected;
        // Let the server take them in before its backlog of 25 overflows.
        if (i % 20 == 19)
            usleep(20000);
    }
}

ClientSwarm::~ClientSwarm()
{
    for (const int fd : m_sockets) {
        if (fd >= 0)
            close(fd);
    }
    close(m_epoll);
}

void ClientSwarm::settle()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
        poll(10, [](long) {});
}

void ClientSwarm::poll(int timeoutMs, const std::function<void(long)> &packetsReached)
{
    epoll_event events[256];
    const int ready = epoll_wait(m_epoll, events, 256, timeoutMs);
    const long before = m_slowest;
    for (int n = 0; n < ready; ++n)
        readClient(size_t(events[n].data.u64));
    if (m_slowest != before)
        packetsReached(m_slowest);
}

void ClientSwarm::readClient(size_t index)
{
    char buffer[65536];
    // Packets are whole multiples of PacketSize: if a read loop takes a client from 2.5 to 4.1
    // packets' worth of bytes, packets 2 and 3 are newly counted.
    const long hadPackets = long(m_bytes[index] / PacketSize);
    // Reads until the socket has nothing more; EAGAIN ends the loop with the client kept.
    for (;;) {
        const ssize_t got = read(m_sockets[index], buffer, sizeof buffer);
        if (got > 0) {
            m_bytes[index] += got;
            continue;
        }
        // End of stream, or any error other than EAGAIN, drops the client.
        if (got == 0 || errno != EAGAIN)
            dropClient(index);
        break;
    }
    const long hasPackets = long(m_bytes[index] / PacketSize);
    // m_reached grows to the highest packet count seen, new entries starting at no clients.
    if (m_reached.size() < size_t(hasPackets))
        m_reached.resize(size_t(hasPackets), 0);
    for (long packet = hadPackets; packet < hasPackets; ++packet)
        ++m_reached[size_t(packet)];
    updateSlowest();
}

// The server closed this client: it no longer counts towards "every client".
void ClientSwarm::dropClient(size_t index)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_sockets[index], nullptr);
    close(m_sockets[index]);
    m_sockets[index] = -1;
    --m_connected;
    ++m_dropped;
}

void ClientSwarm::updateSlowest()
{
    // Advances past every packet number that all connected clients now hold; after a drop, the
    // lower m_connected can let it move further.
    while (size_t(m_slowest) < m_reached.size() && m_reached[size_t(m_slowest)] == m_connected)
        ++m_slowest;
}

long ClientSwarm::totalPackets() const
{
    long long bytes = 0;
    for (const long long count : m_bytes)
        bytes += count;
    return long(bytes / PacketSize);
}
