#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace quellmark::pellador {

class ClientListener;

// A ByteBlaster client, on 127.0.0.1 unless told another address: logs on byte-inverted
// and keeps what it receives. One made with reads = false takes next to nothing off the
// connection.
class ByteBlasterClient
{
public:
    explicit ByteBlasterClient(quint16 port, bool reads = true,
                               const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost));

    bool waitConnected();
    void sendLogon(const QByteArray &plainText);
    void sendRaw(const QByteArray &bytes);

    // Everything received so far, decoded.
    QByteArray decoded();
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// A client on the listener's port, once the listener has taken it; nullptr if it did not.
std::unique_ptr<ByteBlasterClient> connectClient(ClientListener &listener, bool reads = true,
                                                 const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost));

} // namespace quellmark::pellador
