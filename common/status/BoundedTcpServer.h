#pragma once

#include <QDateTime>
#include <QHash>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace quellmark {

// The status page's listening socket. It keeps what a browser or a scraper needs and no
// more, so that a flood or a slow client costs the program's thread next to nothing: at most
// MaxConnections open at once (later ones are closed at once), at most MaxRequestBytes
// received between two replies, a request complete within RequestDeadlineMs of the
// connection or of its first byte, and an idle connection closed after IdleLimitMs. Times
// come from the program's clock.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 128;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr int RequestDeadlineMs = 5'000;
    static constexpr int IdleLimitMs = 60'000;

    explicit BoundedTcpServer(QObject *parent = nullptr);

    int connectionCount() const { return int(m_connections.size()); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Connection
    {
        qint64 unansweredBytes = 0;
        QDateTime unansweredSince; // invalid while every request has its reply
        QDateTime lastActivity;
    };

    void received(QTcpSocket *socket);
    void answered(QTcpSocket *socket);
    void closeOverdue();
    static void close(QTcpSocket *socket);

    QHash<QTcpSocket *, Connection> m_connections;
    QTimer m_watch;
};

} // namespace quellmark
