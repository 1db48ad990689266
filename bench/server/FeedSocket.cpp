/*
 * Sends one UDP datagram per call to the server's feed port on loopback, each an emwinPacket for
 * BENCH.TXT wrapped by feedDatagram.
 */
#include "bench/server/FeedSocket.h"

#include "server/testsupport/FeedPackets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::pellador;

FeedSocket::FeedSocket(quint16 port)
    : m_socket(socket(AF_INET, SOCK_DGRAM, 0))
{
    m_server.sin_family = AF_INET;
    m_server.sin_port = htons(port);
    m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

FeedSocket::~FeedSocket()
{
    close(m_socket);
}

void FeedSocket::send(long number)
{
    // For number 61 the second field is 61 % 60 + 1 = 2, the block number is 62 and the fill is
    // 'A' + 61 % 26 = 'J'.
    const QByteArray datagram = feedDatagram(
        'R', 0, int(number % 60) + 1, emwinPacket("BENCH.TXT", int(number % 99999) + 1, 99999, char('A' + number % 26)));
    sendto(m_socket, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&m_server),
           sizeof m_server);
}
