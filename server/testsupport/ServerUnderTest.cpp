#include "server/testsupport/ServerUnderTest.h"

#include "tests/support/FreePorts.h"
#include "common/RegistryStore.h"
#include "server/core/ServerSettingNames.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

namespace quellmark::pellador {

TestServerSettings::TestServerSettings(const StoreValues &extra)
{
    tcpPort = freeTcpPort();
    udpPort = freeUdpPort();
    commandPort = freeTcpPort();
    RegistryStore store;
    // Extra values come after the defaults, so an extra with the same name is written later and
    // wins.
    const StoreValues values = StoreValues{
        {ServerValue::TCPPort, QString::number(tcpPort)},
        {ServerValue::UdpPort, QString::number(udpPort)},
        {ServerValue::CommandPort, QString::number(commandPort)},
        {ServerValue::HostMasterPort, QString::number(hostMaster.port())},
        {ServerValue::Location, QStringLiteral("Test Server - Springfield, Illinois")},
    } + extra;
    for (const auto &[name, value] : values)
        store.write(ServerKeys::Settings, name, value);
    store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, QStringLiteral("True"));
}

// The base class is built first, so the store is complete before the server member is constructed
// and reads it.
ServerUnderTest::ServerUnderTest(TestEnvironment &env, const StoreValues &extra)
    : TestServerSettings(extra)
    , server(&env.errors)
    , m_env(env)
{
    server.readSettings();
    server.prepareServing();
}

bool ServerUnderTest::sendDatagram(const QByteArray &datagram)
{
    // The queue growing past its size before the send shows this datagram was taken; the wait
    // lasts 5 seconds at most.
    const qsizetype queued = server.queue().size();
    m_feeder.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
    return QTest::qWaitFor([&] { return server.queue().size() > queued; }, 5000);
}

void ServerUnderTest::tickAt(const QTime &time)
{
    // Only the time of day changes; the date stays the clock's current one.
    m_env.clock.setNow(QDateTime(m_env.clock.now().date(), time));
    server.loop().serveTick();
}

bool ServerUnderTest::waitForHostMaster()
{
    if (!hostMaster.waitForLink() || !hostMaster.waitForReceived(QByteArrayLiteral("WhatsMyIP?")))
        return false;
    // Clearing leaves later checks to see only what arrives after the question.
    hostMaster.clearReceived();
    return true;
}

std::vector<std::unique_ptr<ByteBlasterClient>> ServerUnderTest::connectClients(int count)
{
    std::vector<std::unique_ptr<ByteBlasterClient>> clients;
    for (int n = 0; n < count; ++n) {
        clients.push_back(connectClient());
        // If one client is not taken, all are dropped, and those already connected close as the
        // vector is destroyed.
        if (!clients.back())
            return {};
    }
    return clients;
}

} // namespace quellmark::pellador
