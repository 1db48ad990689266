#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace quellmark {

// The TCP side of a stand-in for one of the programs' peers, on a loopback address: it takes
// each connection (or closes it at once), keeps the latest as the link, and writes to,
// closes or resets that link. Connections stay with the listener until it goes, so tests
// may hold on to them.
class LoopbackPeer : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackPeer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                          QObject *parent = nullptr);

    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    void setClosesAtOnce(bool closes) { m_closesAtOnce = closes; }

    int linksTaken() const { return m_linksTaken; }
    QTcpSocket *link() const { return m_link; }
    bool hasLink() const { return m_link && m_link->state() == QAbstractSocket::ConnectedState; }
    // True once a link is up (or, with a count, once that many have been taken).
    bool waitForLink(int count = 1);

    // One write to the link, flushed.
    void send(const QByteArray &bytes);
    void closeLink();
    // Closes the link with a reset instead of an orderly close.
    void resetLink();
    // The peer goes off-line: new connections are refused.
    void stopListening() { m_server.close(); }
    // Back on-line on the same port.
    bool listenAgain() { return m_server.listen(m_address, m_port); }

signals:
    // A connection became the link.
    void linkTaken(QTcpSocket *link);

private:
    void takeLinks();

    QTcpServer m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
    QPointer<QTcpSocket> m_link;
    bool m_closesAtOnce = false;
    int m_linksTaken = 0;
};

} // namespace quellmark
