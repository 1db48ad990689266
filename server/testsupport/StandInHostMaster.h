#pragma once

#include "tests/support/LoopbackPeer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

namespace quellmark::pellador {

// A host master on 127.0.0.1 for tests: it takes the server's link, keeps what the link
// sends, answers scripted questions and sends whatever a test hands it, one write each.
class StandInHostMaster : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Answers,      // reads and answers the scripted questions
        ClosesAtOnce, // closes every link as soon as it is taken
        NeverReads,   // takes the link and reads nothing, so the server's sends pile up
    };

    explicit StandInHostMaster(QObject *parent = nullptr);

    quint16 port() const { return m_peer.port(); }
    void setBehaviour(Behaviour behaviour);
    // Every read from the link that holds the question gets the reply.
    void answer(const QByteArray &question, const QByteArray &reply);

    int linksTaken() const { return m_peer.linksTaken(); }
    // True once a link is up (or, with a count, once that many have been taken).
    bool waitForLink(int count = 1) { return m_peer.waitForLink(count); }
    QTcpSocket *link() const { return m_peer.link(); }

    // Everything the links have sent since the last clear.
    QByteArray received() const { return m_received; }
    bool waitForReceived(const QByteArray &text);
    void clearReceived() { m_received.clear(); }

    void send(const QByteArray &message) { m_peer.send(message); }
    void closeLink() { m_peer.closeLink(); }
    // The host master goes off-line: no new link is accepted.
    void stopListening() { m_peer.stopListening(); }
    // Back on-line on the same port.
    bool listenAgain() { return m_peer.listenAgain(); }
    // Closes the link with a reset instead of an orderly close.
    void resetLink() { m_peer.resetLink(); }

private:
    void takeLink(QTcpSocket *socket);
    void readLink(QTcpSocket *socket);

    LoopbackPeer m_peer;
    Behaviour m_behaviour = Behaviour::Answers;
    QList<QPair<QByteArray, QByteArray>> m_answers;
    QByteArray m_received;
};

} // namespace quellmark::pellador
