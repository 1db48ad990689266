/*
 * Generates status page loads from a thread of its own. The constructor moves the object, and its
 * child timer with it, to m_thread. When the thread starts, the timer begins and a first batch
 * runs at once; each timeout then starts another batch of m_loadsPerBatch loads. Each load's
 * socket is created in that thread, sends one GET and gathers the reply in m_received until
 * parseReply accepts it. It then bumps the atomic counters that the caller reads.
 */
#include "bench/status/StatusPoller.h"

#include "common/status/tests/HttpExchange.h"

#include <QTcpSocket>

using namespace quellmark;

namespace {

// What a page load asks for: the page, its code and style, and the figures.
const QList<QByteArray> PagePaths = {"/", "/status.js", "/status.css", "/status"};

} // namespace

StatusPoller::StatusPoller(quint16 port, int loadsPerBatch, int pollIntervalMs)
    : m_port(port)
    , m_loadsPerBatch(loadsPerBatch)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(pollIntervalMs);
    // The timer moves with its parent.
    moveToThread(&m_thread);
    connect(m_timer, &QTimer::timeout, this, &StatusPoller::startBatch);
    connect(&m_thread, &QThread::started, m_timer, qOverload<>(&QTimer::start));
    connect(&m_thread, &QThread::started, this, &StatusPoller::startBatch);
    m_thread.start();
}

StatusPoller::~StatusPoller()
{
    // Blocks until the poller's thread has deleted the open sockets and the timer and told its
    // loop to quit, so both are deleted in the thread they belong to.
    QMetaObject::invokeMethod(this, [this] {
        for (QTcpSocket *socket : m_received.keys())
            delete socket;
        delete m_timer;
        m_thread.quit();
    }, Qt::BlockingQueuedConnection);
    m_thread.wait();
}

void StatusPoller::startBatch()
{
    for (int load = 0; load < m_loadsPerBatch; ++load)
        startLoad(PagePaths[load % PagePaths.size()]);
}

void StatusPoller::startLoad(const QByteArray &path)
{
    auto *socket = new QTcpSocket(this);
    m_received.insert(socket, {});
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
