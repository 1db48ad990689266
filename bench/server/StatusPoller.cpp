/*
 * Simulates status page loads, driven by the caller's own loop. pump starts a batch the first time
 * and again whenever pollIntervalMs have passed, then processes pending Qt events so the socket
 * callbacks run. Each load opens its own socket and sends one GET with Connection: close. The
 * reply gathers in m_received until parseReply accepts it, and the load counts as completed or
 * failed before finish drops the socket.
 */
#include "StatusPoller.h"

#include "HttpExchange.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {

// What a page load asks for: the page, its code and style, and the figures.
const QList<QByteArray> PagePaths = {"/", "/status.js", "/status.css", "/status"};

} // namespace

StatusPoller::StatusPoller(quint16 port, int loadsPerBatch, int pollIntervalMs)
    : m_port(port)
    , m_loadsPerBatch(loadsPerBatch)
    , m_pollIntervalMs(pollIntervalMs)
{
}

void StatusPoller::pump()
{
    if (!m_started || m_sinceBatch.elapsed() >= m_pollIntervalMs) {
        m_started = true;
        m_sinceBatch.start();
        for (int load = 0; load < m_loadsPerBatch; ++load)
            startLoad(PagePaths[load % PagePaths.size()]);
    }
    QCoreApplication::processEvents();
}

void StatusPoller::startLoad(const QByteArray &path)
{
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, socket, [socket, path] {
        socket->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        QByteArray &received = m_received[socket];
        received += socket->readAll();
        HttpReply reply;
        if (parseReply(received, reply)) {
            ++m_completed;
            finish(socket);
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket] {
        ++m_failed;
        finish(socket);
    });
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
}

void StatusPoller::finish(QTcpSocket *socket)
{
    m_received.remove(socket);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}
