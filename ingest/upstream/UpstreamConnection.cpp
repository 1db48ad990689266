/*
 * Drives one TCP connection at a time through the order given by UpstreamServerList. tryServer
 * opens a socket, connected starts the logon repeats, readSocket feeds the stream, and leave drops
 * the socket and queues a try of the next index. m_attempt is raised on every new try, pause and
 * stop, so silence checks, queued tries and pause timers left from an earlier attempt find it
 * changed and do nothing. Once the index passes the end of the order, roundEnded starts over at
 * once if a server sent; otherwise it pauses, doubling the pause each time.
 */
#include "ingest/upstream/UpstreamConnection.h"

#include "common/Clock.h"

#include <QTcpSocket>

#include <algorithm>

namespace quellmark::ingest {

namespace {

const QString Source = QStringLiteral("Upstream");

} // namespace

UpstreamConnection::UpstreamConnection(UpstreamServerList &servers, const UpstreamSettings &settings, ReceiveLog log,
                                       QObject *parent)
    : QObject(parent)
    , m_servers(servers)
    , m_settings(settings)
    , m_log(std::move(log))
    , m_stream([this](const QByteArray &plain) { emit plainReceived(plain); },
               [this](const ServerListMessage &message) { takeServerList(message); })
    , m_logon(settings.email, [this](const QByteArray &inverted) {
        if (m_socket)
            m_socket->write(inverted);
    })
{
}

void UpstreamConnection::start()
{
    // Only a stopped connection starts, at the first server and with the shortest pause.
    if (m_state != UpstreamState::Stopped)
        return;
    m_index = 0;
    m_roundHeard = false;
    m_pauseLogged = false;
    m_nextPauseSeconds = FirstPauseSeconds;
    tryServer();
}

void UpstreamConnection::stop()
{
    // Raising the attempt first cancels any pending silence check, pause timer or queued try.
    ++m_attempt;
    dropSocket();
    setState(UpstreamState::Stopped);
}

UpstreamStatus UpstreamConnection::status() const
{
    const bool betweenServers = m_state == UpstreamState::Waiting || m_state == UpstreamState::Stopped;
    return {m_state, betweenServers ? QString() : m_current.text(), m_servers.inOrder(),
            m_state == UpstreamState::Waiting ? m_pauseSeconds : 0};
}

void UpstreamConnection::tryServer()
{
    const QList<UpstreamServer> order = m_servers.inOrder();
    // The order is read afresh on every try, so servers configured or learnt meanwhile count from
    // here on.
    if (m_index >= order.size()) {
        roundEnded();
        return;
    }
    m_current = order.at(m_index);
    const quint64 attempt = ++m_attempt;
    // No partial server list from the last connection carries into this one.
    m_stream.restart();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &UpstreamConnection::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &UpstreamConnection::readSocket);
    // A refusal, a reset and an orderly close all come as errors, before any disconnected signal.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { leave(m_socket->errorString()); });
    m_lastHeard = Clock::current().now();
    setState(UpstreamState::Connecting);
    // The first check also covers the connect itself; checkSilence reschedules itself while bytes
    // keep arriving.
    Clock::current().callAfter(m_settings.silenceSeconds * 1000, this, [this, attempt] { checkSilence(attempt); });
    m_socket->connectToHost(m_current.host, m_current.port);
}

void UpstreamConnection::connected()
{
    m_lastHeard = Clock::current().now();
    setState(UpstreamState::LoggedOn);
    m_logon.begin();
}

void UpstreamConnection::readSocket()
{
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    m_lastHeard = Clock::current().now();
    // The first bytes of a connection mark the round as heard and reset the pause and the
    // per-server failure log, so later failures are logged again.
    if (m_state != UpstreamState::Receiving) {
        m_log(Source, QStringLiteral("Receiving from %1").arg(m_current.text()));
        m_roundHeard = true;
        m_pauseLogged = false;
        m_nextPauseSeconds = FirstPauseSeconds;
        m_loggedFailures.clear();
        setState(UpstreamState::Receiving);
    }
    m_stream.feed(bytes);
}

void UpstreamConnection::checkSilence(quint64 attempt)
{
    if (attempt != m_attempt || !m_socket)
        return;
    const qint64 silenceMs = qint64(m_settings.silenceSeconds) * 1000;
    const qint64 quietMs = m_lastHeard.msecsTo(Clock::current().now());
    if (quietMs < silenceMs) {
        // Waits only for the rest of the window: if the last bytes came 10 s ago and 30 s of
        // silence are allowed, it checks again in 20 s.
        Clock::current().callAfter(int(silenceMs - quietMs), this, [this, attempt] { checkSilence(attempt); });
        return;
    }
    leave(m_state == UpstreamState::Connecting ? QStringLiteral("no answer in %1 s").arg(m_settings.silenceSeconds)
                                               : QStringLiteral("sent nothing for %1 s").arg(m_settings.silenceSeconds));
}

void UpstreamConnection::leave(const QString &reason)
{
    if (!m_socket)
        return;
    dropSocket();
    const QString server = m_current.text();
    // A lost receiving connection is always logged; a failure before any data is logged only when
    // its reason differs from the last one logged for that server.
    if (m_state == UpstreamState::Receiving) {
        m_log(Source, QStringLiteral("Lost %1: %2").arg(server, reason));
    } else if (m_loggedFailures.value(server) != reason) {
        m_log(Source, QStringLiteral("%1: %2").arg(server, reason));
        m_loggedFailures.insert(server, reason);
    }
    ++m_index;
    tryNextLater();
}

void UpstreamConnection::dropSocket()
{
    m_logon.end();
    if (!m_socket)
        return;
    // Cutting the socket's connections to this first keeps signals from abort away from leave;
    // deleteLater lets a socket that is still inside its own signal be deleted after the signal
    // returns.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

// From a socket's own signal, the next attempt starts once that signal has returned.
void UpstreamConnection::tryNextLater()
{
    const quint64 attempt = m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt] {
            if (attempt == m_attempt && !m_socket && m_state != UpstreamState::Stopped)
                tryServer();
        },
        Qt::QueuedConnection);
}

void UpstreamConnection::roundEnded()
{
    m_index = 0;
    // A round in which some server sent starts over at the first server, with no pause.
    if (m_roundHeard) {
        m_roundHeard = false;
        tryServer();
        return;
    }
    m_pauseSeconds = m_nextPauseSeconds;
    // Doubling capped at LongestPauseSeconds gives pauses of 5, 10, 20, 40, 80, 120, 120 s.
    m_nextPauseSeconds = std::min(m_nextPauseSeconds * 2, LongestPauseSeconds);
    if (!m_pauseLogged)
        m_log(Source, QStringLiteral("No upstream server sends; trying again, the first time in %1 s").arg(m_pauseSeconds));
    m_pauseLogged = true;
    const quint64 attempt = ++m_attempt;
    setState(UpstreamState::Waiting);
    Clock::current().callAfter(m_pauseSeconds * 1000, this, [this, attempt] {
        if (attempt == m_attempt)
            tryServer();
    });
}

void UpstreamConnection::takeServerList(const ServerListMessage &message)
{
    if (!m_servers.learn(message.entries, message.cut))
        return;
    const QList<UpstreamServer> order = m_servers.inOrder();
    const auto current = std::find_if(order.begin(), order.end(),
                                      [this](const UpstreamServer &server) { return server.sameAs(m_current); });
    // Keeps m_index on the current server in the new order, so leaving it moves on to the server
    // after it; if the current server is gone from the order, m_index stays as it was.
    if (current != order.end())
        m_index = current - order.begin();
    m_log(Source, QStringLiteral("Server list: %1 servers learnt").arg(m_servers.learnt().size()));
    emit learntServersChanged(m_servers.learntText());
    emit statusChanged();
}

void UpstreamConnection::setState(UpstreamState state)
{
    m_state = state;
    emit statusChanged();
}

} // namespace quellmark::ingest
