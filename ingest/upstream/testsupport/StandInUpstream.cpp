#include "ingest/upstream/testsupport/StandInUpstream.h"

#include "common/wire/InvertBytes.h"
#include "ingest/upstream/UpstreamServer.h"
#include "server/clients/ServerLists.h"

#include <QTest>

namespace quellmark::ingest {

StandInUpstream::StandInUpstream(const QHostAddress &address, QObject *parent)
    : QObject(parent)
    , m_peer(address)
{
    connect(&m_peer, &LoopbackPeer::linkTaken, this, [this](QTcpSocket *link) {
        connect(link, &QTcpSocket::readyRead, this, [this, link] { m_received += link->readAll(); });
    });
}

QString StandInUpstream::entry() const
{
    return UpstreamServer{m_peer.address().toString(), m_peer.port()}.text();
}

bool StandInUpstream::waitForReceived(qsizetype size)
{
    // Processes events for up to 5000 ms, returning true once the bytes collected from all links
    // reach size.
    return QTest::qWaitFor([&] { return m_received.size() >= size; }, 5000);
}

void StandInUpstream::send(const QByteArray &plain)
{
    m_peer.send(InvertBytes(plain));
}

void StandInUpstream::sendServerList(const QStringList &servers)
{
    pellador::ServerLists lists;
    lists.setServers(servers);
    m_peer.send(lists.BuildServerListMessage());
}

} // namespace quellmark::ingest
