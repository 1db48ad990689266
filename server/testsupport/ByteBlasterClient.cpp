/*
 * Acts as a test-side ByteBlaster client over a QTcpSocket that connects in the constructor.
 * Logons are sent through InvertBytes, and decoded applies the same inversion to everything
 * received. connectClient returns a client only once both its socket and the ClientListener have
 * seen the connection.
 */
#include "server/testsupport/ByteBlasterClient.h"

#include "common/wire/InvertBytes.h"
#include "server/clients/ClientListener.h"

#include <QTest>

namespace quellmark::pellador {

ByteBlasterClient::ByteBlasterClient(quint16 port, bool reads, const QHostAddress &serverAddress)
{
    // A reading client appends on every readyRead; a non-reading one caps its read buffer at one
    // byte, so data backs up on the server's side.
    if (reads)
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
    else
        m_socket.setReadBufferSize(1);
    m_socket.connectToHost(serverAddress, port);
}

bool ByteBlasterClient::waitConnected()
{
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
}

void ByteBlasterClient::sendLogon(const QByteArray &plainText)
{
    sendRaw(InvertBytes(plainText));
}

void ByteBlasterClient::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

// This also collects bytes that no readyRead delivered, as for a non-reading client, and it
// inverts the whole buffer on every call.
QByteArray ByteBlasterClient::decoded()
{
    m_received += m_socket.readAll();
    return InvertBytes(m_received);
}

std::unique_ptr<ByteBlasterClient> connectClient(ClientListener &listener, bool reads, const QHostAddress &serverAddress)
{
    // The count taken before connecting lets the wait below notice that the listener took this
    // client, not merely that the socket connected.
    const int before = listener.connectionCount();
    auto client = std::make_unique<ByteBlasterClient>(listener.localPort(), reads, serverAddress);
    if (!client->waitConnected() || !QTest::qWaitFor([&] { return listener.connectionCount() > before; }, 5000))
        return nullptr;
    return client;
}

} // namespace quellmark::pellador
