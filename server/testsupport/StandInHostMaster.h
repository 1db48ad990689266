#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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

    quint16 port() const { return m_port; }
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // Every read from the link that holds the question gets the reply.
    void answer(const QByteArray &question, const QByteArray &reply);

    int linksTaken() const { return m_linksTaken; }
    // True once a link is up (or, with a count, once that many have been taken).
    bool waitForLink(int count = 1);
    QTcpSocket *link() const { return m_link; }

    // Everything the links have sent since the last clear.
    QByteArray received() const { return m_received; }
    bool waitForReceived(const QByteArray &text);
    void clearReceived() { m_received.clear(); }

    void send(const QByteArray &message);
    void closeLink();
    // The host master goes off-line: no new link is accepted.
    void stopListening() { m_server.close(); }
    // Back on-line on the same port.
    bool listenAgain();
    // Closes the link with a reset instead of an orderly close.
    void resetLink();

private:
    void takeLinks();
    void readLink(QTcpSocket *socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    QPointer<QTcpSocket> m_link;
    Behaviour m_behaviour = Behaviour::Answers;
    QList<QPair<QByteArray, QByteArray>> m_answers;
    QByteArray m_received;
    int m_linksTaken = 0;
};

} // namespace quellmark::pellador
