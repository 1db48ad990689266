#include "server/testsupport/StandInHostMaster.h"

#include <QTest>

#include <sys/socket.h>

namespace quellmark::pellador {

StandInHostMaster::StandInHostMaster(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &StandInHostMaster::takeLinks);
}

bool StandInHostMaster::listenAgain()
{
    return m_server.listen(QHostAddress::LocalHost, m_port);
}

void StandInHostMaster::answer(const QByteArray &question, const QByteArray &reply)
{
    m_answers.append({question, reply});
}

bool StandInHostMaster::waitForLink(int count)
{
    return QTest::qWaitFor(
        [&] { return m_linksTaken >= count && m_link && m_link->state() == QAbstractSocket::ConnectedState; }, 5000);
}

bool StandInHostMaster::waitForReceived(const QByteArray &text)
{
    return QTest::qWaitFor([&] { return m_received == text; }, 5000);
}

void StandInHostMaster::send(const QByteArray &message)
{
    if (!m_link)
        return;
    m_link->write(message);
    m_link->flush();
}

void StandInHostMaster::closeLink()
{
    if (m_link)
        m_link->disconnectFromHost();
}

void StandInHostMaster::resetLink()
{
    if (!m_link)
        return;
    const linger resetOnClose{1, 0};
    ::setsockopt(int(m_link->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    m_link->abort();
}

void StandInHostMaster::takeLinks()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Links stay with the listener until the stand-in goes, so tests may hold on to them.
        ++m_linksTaken;
        if (m_behaviour == Behaviour::ClosesAtOnce) {
            socket->disconnectFromHost();
            continue;
        }
        m_link = socket;
        if (m_behaviour == Behaviour::NeverReads) {
            socket->setReadBufferSize(1);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readLink(socket); });
    }
}

void StandInHostMaster::readLink(QTcpSocket *socket)
{
    const QByteArray text = socket->readAll();
    m_received += text;
    for (const auto &[question, reply] : std::as_const(m_answers)) {
        if (text.contains(question))
            send(reply);
    }
}

} // namespace quellmark::pellador
