#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <array>

class QTcpSocket;

namespace quellmark::pellador {

class ClientOutput;

// The client listener: accepts ByteBlaster connections on all interfaces and names each
// with the lowest positive id not in use, so an id above the number of slots means the
// server is full. Connections keep their id until their disconnected event.
class ClientListener : public QObject
{
    Q_OBJECT

public:
    static constexpr int HighestId = 505;          // the client table's last entry
    static constexpr int InBufferSize = 2048;      // most bytes one data event carries
    static constexpr qint64 OutBufferSize = 64000; // unsent bytes a connection may hold
    static constexpr int Backlog = 25;
    static constexpr int LingerMilliseconds = 2000; // a closed connection's wait for its peer
    static constexpr int MaxLingering = 64;           // closing connections waited on at once
    // Descriptors kept free for the program's own files, sockets and threads: a connection
    // that would leave fewer is closed at once.
    static constexpr int DescriptorReserve = 64;

    struct SendResult
    {
        enum Outcome { Sent, BufferFull, Failed };
        Outcome outcome = Sent;
        int error = 0;
        QString description;
        qint64 bytesSent = 0; // what the connection has passed on so far
    };

    explicit ClientListener(QObject *parent = nullptr);
    ~ClientListener() override;

    void setLocalPort(quint16 port);
    // Throws RunTimeError when the port cannot be bound.
    void startListening();
    void stopListening();
    bool isListening() const { return m_server.isListening(); }
    quint16 localPort() const { return m_server.serverPort(); }

    int connectionCount() const { return int(m_connections.size()); }
    bool isConnected(int id) const;
    QString remoteAddress(int id) const;
    // Live connections from an address, the given one included.
    int connectionsFrom(const QString &address) const { return m_perAddress.value(address); }

    SendResult send(int id, const QByteArray &text);
    // The id is free at once. Graceful when everything sent so far has left: what the peer
    // still sends is read and dropped until it closes its end (or LingerMilliseconds
    // pass), so it gets everything written before the close and never a reset. A
    // connection that is not taking its data is cut off, so closing never waits on a peer
    // that does not read.
    void closeConnection(int id);

signals:
    void connected(int id);
    void dataReceived(int id, const QByteArray &text);
    void disconnected(int id, int status, const QString &description);
    void error(int code, const QString &description);

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QString remoteAddress;
        int status = 0;
        QString statusText;
    };

    void acceptPending();
    // False (and logged once until descriptors are free again) when the reserve is reached.
    bool descriptorsToSpare();
    int lowestFreeId() const;
    void readUnits(int id, QTcpSocket *socket);
    void noteSocketError(int id, QTcpSocket *socket);
    void noteWriteFailure(int id, QTcpSocket *socket, int error);
    void finishConnection(int id, QTcpSocket *socket);
    void release(int id);
    void linger(QTcpSocket *socket);
    QTcpSocket *socketOf(int id) const;
    ClientOutput *outputOf(int id) const;

    QTcpServer m_server;
    quint16 m_port = 0;
    QMap<int, Connection> m_connections;
    // Each connection's output (its socket's child) by id, found without a search on every send.
    std::array<ClientOutput *, HighestId + 1> m_outputs = {};
    QHash<QString, int> m_perAddress;
    QList<QPointer<QTcpSocket>> m_lingering;
    bool m_reserveReached = false;
};

} // namespace quellmark::pellador
