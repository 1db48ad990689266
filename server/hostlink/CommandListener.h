#pragma once

#include <QObject>
#include <QSet>
#include <QTcpServer>

#include <functional>

class QHostAddress;
class QTcpSocket;

namespace quellmark::pellador {

// The command listener (WinSckCmd): reachable from this machine only. It binds the
// loopback address and still turns away any peer that is not a loopback address. Each
// connection is greeted; "EndAllNow", exactly and alone, asks for the server to end.
class CommandListener : public QObject
{
    Q_OBJECT

public:
    // Commands come one at a time from an operator's tool; more open connections than
    // this are closed at once, so that a flood cannot use up the server's sockets.
    static constexpr int MaxConnections = 16;
    // A connection is closed this long after it opened, so that idle ones cannot hold
    // every place: the one command takes a moment to send.
    static constexpr int CommandWaitMs = 5000;

    // logActivity decides whether socket failures are logged.
    explicit CommandListener(std::function<bool()> logActivity = {}, QObject *parent = nullptr);
    ~CommandListener() override;

    // Throws RunTimeError when the port cannot be bound.
    void startListening(int port);
    void stopListening();
    bool isListening() const { return m_server.isListening(); }
    QHostAddress localAddress() const;
    quint16 localPort() const { return m_server.serverPort(); }
    int connectionCount() const { return int(m_connections.size()); }

    static bool isLocalPeer(const QHostAddress &address);
    // True for what one read of a connection brings when it is the shutdown command.
    static bool isEndAllNow(const QByteArray &received);

signals:
    // After the shutdown reply has gone to the sender.
    void endAllNowReceived();

private:
    void acceptPending();
    void readCommands(QTcpSocket *socket);
    void finishConnection(QTcpSocket *socket, const QString &remoteAddress);
    void logError(int code, const QString &description) const;

    std::function<bool()> m_logActivity;
    QTcpServer m_server;
    QSet<QTcpSocket *> m_connections;
};

} // namespace quellmark::pellador
