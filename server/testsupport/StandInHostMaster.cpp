/*
 * Plays the host master in tests on top of a LoopbackPeer. takeLink sets up each link the peer
 * takes according to the current behaviour. readLink records what arrives and sends the scripted
 * replies.
 */
#include "server/testsupport/StandInHostMaster.h"

#include <QTest>

namespace quellmark::pellador {

StandInHostMaster::StandInHostMaster(QObject *parent)
    : QObject(parent)
{
    connect(&m_peer, &LoopbackPeer::linkTaken, this, &StandInHostMaster::takeLink);
}

void StandInHostMaster::setBehaviour(Behaviour behaviour)
{
    m_behaviour = behaviour;
    // The peer itself carries out ClosesAtOnce.
    m_peer.setClosesAtOnce(behaviour == Behaviour::ClosesAtOnce);
}

void StandInHostMaster::answer(const QByteArray &question, const QByteArray &reply)
{
    m_answers.append({question, reply});
}

bool StandInHostMaster::waitForReceived(const QByteArray &text)
{
    // The comparison is against all text received since the last clear, so a partial match is not
    // enough.
    return QTest::qWaitFor([&] { return m_received == text; }, 5000);
}

void StandInHostMaster::takeLink(QTcpSocket *socket)
{
    if (m_behaviour == Behaviour::NeverReads) {
        // A one-byte read buffer makes Qt stop taking data off the link, so the server's writes
        // pile up.
        socket->setReadBufferSize(1);
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readLink(socket); });
}

void StandInHostMaster::readLink(QTcpSocket *socket)
{
    const QByteArray text = socket->readAll();
    m_received += text;
    // Each answer is checked against this one read only; every pair that matches replies, in the
    // order the pairs were added.
    for (const auto &[question, reply] : std::as_const(m_answers)) {
        if (text.contains(question))
            send(reply);
    }
}

} // namespace quellmark::pellador
