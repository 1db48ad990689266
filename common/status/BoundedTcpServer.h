#pragma once

#include <QTcpServer>

// The status page's listening socket: a connection that sends more than a request's worth of
// bytes at once is cut before the HTTP parser buffers it.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr qint64 MaxRequestBytes = 16 * 1024;

    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
