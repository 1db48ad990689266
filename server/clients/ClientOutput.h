#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <deque>

class QTcpSocket;

namespace quellmark::pellador {

// What goes out on one client connection, written to its socket without Qt's write buffer.
// A text meets an empty queue in the common case: one non-blocking send, and the text is
// not copied. What the socket does not take waits, sharing the caller's bytes, and goes in
// one batch each time the socket has room again, so a slow client costs nothing between.
class ClientOutput : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the socket, whose descriptor it writes to while it is connected.
    explicit ClientOutput(QTcpSocket *socket);

    // False when what waits and the text together would pass `limit`; the text is then
    // not taken. A socket that fails reports it through `failed`.
    bool write(const QByteArray &text, qint64 limit);
    // Passes on what the socket takes now.
    void flush();
    // False once the socket has left the connected state.
    bool isConnected() const { return m_descriptor >= 0; }
    qint64 unsent() const { return m_unsent; }
    // Bytes the socket has taken so far.
    qint64 passedOn() const { return m_passedOn; }

signals:
    // The system's error number of a write that failed; nothing more is written.
    void failed(int error);

private:
    void taken(qint64 bytes);
    void fail(int error);
    void stop();

    int m_descriptor = -1;
    QSocketNotifier m_writable;
    std::deque<QByteArray> m_waiting;
    qint64 m_offset = 0; // what of the first waiting text the socket has taken
    qint64 m_unsent = 0;
    qint64 m_passedOn = 0;
};

} // namespace quellmark::pellador
