#pragma once

#include <QObject>
#include <QTcpServer>

class QHostAddress;

// The command listener (WinSckCmd): reachable from this machine only. It binds the
// loopback address and still turns away any peer that is not a loopback address.
class CommandListener : public QObject
{
    Q_OBJECT

public:
    explicit CommandListener(QObject *parent = nullptr);

    // Throws RunTimeError when the port cannot be bound.
    void startListening(int port);
    void stopListening();
    bool isListening() const { return m_server.isListening(); }
    QHostAddress localAddress() const;
    quint16 localPort() const { return m_server.serverPort(); }

    static bool isLocalPeer(const QHostAddress &address);

private:
    void acceptPending();

    QTcpServer m_server;
};
