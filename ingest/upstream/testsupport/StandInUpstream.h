#pragma once

#include "tests/support/LoopbackPeer.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

namespace quellmark::ingest {

// A ByteBlaster server on a loopback address for tests: it takes client connections, keeps
// what they send, and sends what a test hands it, byte-inverted as a server does. A server
// that stays silent is one the test hands nothing.
class StandInUpstream : public QObject
{
    Q_OBJECT

public:
    explicit StandInUpstream(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                             QObject *parent = nullptr);

    quint16 port() const { return m_peer.port(); }
    // The entry that names this server in a `Servers` value or a server list.
    QString entry() const;
    // Closes every connection as soon as it is taken.
    void setClosesAtOnce(bool closes) { m_peer.setClosesAtOnce(closes); }

    int linksTaken() const { return m_peer.linksTaken(); }
    bool waitForLink(int count = 1) { return m_peer.waitForLink(count); }
    bool hasLink() const { return m_peer.hasLink(); }

    // Everything the clients sent, as it came (byte-inverted).
    QByteArray received() const { return m_received; }
    bool waitForReceived(qsizetype size);

    // Sends plain bytes byte-inverted to the client of the latest connection.
    void send(const QByteArray &plain);
    // The server list message our server sends, naming these servers.
    void sendServerList(const QStringList &servers);

    void closeLink() { m_peer.closeLink(); }
    void resetLink() { m_peer.resetLink(); }
    // The server goes away: new connections are refused.
    void stopListening() { m_peer.stopListening(); }

private:
    LoopbackPeer m_peer;
    QByteArray m_received;
};

} // namespace quellmark::ingest
