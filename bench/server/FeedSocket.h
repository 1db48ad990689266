#pragma once

#include <QtGlobal>

#include <netinet/in.h>

// The engine's side of the feed for the benchmarks: packet datagram number n, each with its
// own block number and fill, to the server's feed port on 127.0.0.1.
class FeedSocket
{
public:
    explicit FeedSocket(quint16 port);
    ~FeedSocket();
    FeedSocket(const FeedSocket &) = delete;
    FeedSocket &operator=(const FeedSocket &) = delete;

    void send(long number);

private:
    int m_socket;
    sockaddr_in m_server = {};
};
