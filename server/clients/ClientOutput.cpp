/*
 * Writes one client's bytes straight to its socket descriptor. write sends directly when nothing
 * is waiting and queues whatever the socket does not take. It then turns on a write notifier, and
 * each time that notifier fires, flush passes the queue on in batches. taken keeps the queue,
 * m_offset and m_unsent in step after every send. stop drops all of it when a write fails or the
 * socket leaves the connected state.
 */
#include "server/clients/ClientOutput.h"

#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace quellmark::pellador {

namespace {

// Waiting texts handed to the system in one call; a full queue holds fewer packets.
constexpr int BatchTexts = 64;

// The socket has no room now; it says so when it has.
bool tryLater(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

ClientOutput::ClientOutput(QTcpSocket *socket)
    : QObject(socket)
    , m_descriptor(int(socket->socketDescriptor()))
    , m_writable(QSocketNotifier::Write)
{
    m_writable.setSocket(m_descriptor);
    connect(&m_writable, &QSocketNotifier::activated, this, &ClientOutput::flush);
    // A closed socket's descriptor number can soon belong to another connection.
    connect(socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::ConnectedState)
            stop();
    });
}

bool ClientOutput::write(const QByteArray &text, qint64 limit)
{
    // Flushing first can make room: with a limit of 64000, 63000 waiting and a 2000-byte text, a
    // flush that passes 1500 leaves 61500, and the text fits.
    if (m_unsent + text.size() > limit) {
        flush();
        if (m_unsent + text.size() > limit)
            return false;
    }
    qint64 sent = 0;
    // Only an empty queue allows a direct send, so new bytes never overtake waiting ones.
    if (m_waiting.empty()) {
        const ssize_t result = ::send(m_descriptor, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
        if (result < 0 && !tryLater(errno)) {
            fail(errno);
            // A hard failure still counts as taken; the caller learns of it through failed.
            return true;
        }
        sent = std::max<qint64>(result, 0);
        if (sent == text.size()) {
            m_passedOn += sent;
            return true;
        }
    }
    m_waiting.push_back(text);
    // The whole text is queued and counted, then taken removes what went: 1000 bytes with 600 sent
    // leave 400 unsent at offset 600.
    m_unsent += text.size();
    taken(sent);
    m_writable.setEnabled(true);
    return true;
}

void ClientOutput::flush()
{
    while (!m_waiting.empty()) {
        iovec parts[BatchTexts];
        int count = 0;
        qint64 offered = 0;
        qint64 skip = m_offset;
        for (auto it = m_waiting.cbegin(); it != m_waiting.cend() && count < BatchTexts; ++it, ++count) {
            parts[count].iov_base = const_cast<char *>(it->constData() + skip);
            parts[count].iov_len = size_t(it->size() - skip);
            offered += it->size() - skip;
            skip = 0;
        }
        msghdr message = {};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        const ssize_t sent = ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (!tryLater(errno))
                fail(errno);
            break;
        }
        taken(sent);
        // A short send means the socket is full, so the loop waits for the notifier; a full send
        // goes on to the next batch.
        if (sent < offered)
            break;
    }
    m_writable.setEnabled(!m_waiting.empty());
}

void ClientOutput::taken(qint64 bytes)
{
    m_passedOn += bytes;
    m_unsent -= bytes;
    m_offset += bytes;
    // With texts of 300 and 500 waiting, an offset of 100 and 450 taken, the offset becomes 550,
    // the first text goes and the offset is 250 into the second.
    while (!m_waiting.empty() && m_offset >= m_waiting.front().size()) {
        m_offset -= m_waiting.front().size();
        m_waiting.pop_front();
    }
}

void ClientOutput::fail(int error)
{
    stop();
    emit failed(error);
}

void ClientOutput::stop()
{
    m_descriptor = -1;
    m_waiting.clear();
    m_offset = 0;
    m_unsent = 0;
    m_writable.setEnabled(false);
}

} // namespace quellmark::pellador
