#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

// The server's one TCP connection to the host master (WinSckHst).
class HostMasterLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int InBufferSize = 32768;
    static constexpr int OutBufferSize = 2048;

    explicit HostMasterLink(QObject *parent = nullptr);

    // Drops any connection, then connects to the host master; the outcome arrives as the
    // socket's connected or error signal. Throws RunTimeError for a port that is not one.
    void connectTo(const QString &address, int port);
    void disconnectLink();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // False when the link is down or the text could not be queued.
    bool send(const QByteArray &text);

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};
