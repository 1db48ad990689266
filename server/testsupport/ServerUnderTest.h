#pragma once

#include "server/testsupport/ByteBlasterClient.h"
#include "server/core/PelladorServer.h"
#include "server/testsupport/StandInHostMaster.h"

#include <QList>
#include <QPair>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace quellmark { class TestEnvironment; }

namespace quellmark::pellador {

using StoreValues = QList<QPair<QString, QString>>;

// Free loopback ports for every listener, a stand-in host master, the engine as the one
// feeding program and a location, written to the store before the server reads it.
struct TestServerSettings
{
    explicit TestServerSettings(const StoreValues &extra = {});

    StandInHostMaster hostMaster;
    quint16 tcpPort = 0;
    quint16 udpPort = 0;
    quint16 commandPort = 0;
};

// A server set up as above and brought up to the point where its timers would start:
// tests drive timMain themselves on the manual clock.
class ServerUnderTest : public TestServerSettings
{
public:
    // Extra values go into the server's settings key.
    explicit ServerUnderTest(TestEnvironment &env, const StoreValues &extra = {});

    // Over UDP from 127.0.0.1; true once the server has queued its packet.
    bool sendDatagram(const QByteArray &datagram);
    // A client the server has taken; nullptr if it did not.
    std::unique_ptr<ByteBlasterClient> connectClient(const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost))
    {
        return pellador::connectClient(server.clients().listener(), true, serverAddress);
    }
    // That many clients, or none if one of them was not taken.
    std::vector<std::unique_ptr<ByteBlasterClient>> connectClients(int count);
    // One timMain tick at the given time of day.
    void tickAt(const QTime &time);
    // True once the link is up and the host master has had the question that follows the
    // connection; what it received is then forgotten.
    bool waitForHostMaster();

    PelladorServer server;

private:
    TestEnvironment &m_env;
    QUdpSocket m_feeder;
};

} // namespace quellmark::pellador
