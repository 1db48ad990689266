#include "server/core/PelladorServer.h"

#include "common/RunTimeError.h"
#include "server/clients/ServerLabels.h"
#include "server/clients/ServerReports.h"
#include "server/clients/SocketErrors.h"

namespace quellmark::pellador {

using namespace ServerLabels;

// The feed, the command port and the client listener, in the order they open. The last
// two stop listening first, so that a port that changed is taken up.
void PelladorServer::addPorts()
{
    m_ports.add({QStringLiteral("feed port"), QStringLiteral("UdpPort"), [this] { return m_settings.UdpPort; },
                 [this](int port) { m_feed.start(port); }, [this] { return m_feed.isActive(); }, true});
    m_ports.add({QStringLiteral("command port"), QStringLiteral("CommandPort"),
                 [this] { return m_settings.CommandPort; },
                 [this](int port) {
                     m_commandListener.stopListening();
                     m_commandListener.startListening(port);
                 },
                 [this] { return m_commandListener.isListening(); }, false});
    ClientListener &listener = m_clients.listener();
    m_ports.add({QStringLiteral("client port"), QStringLiteral("TCPPort"), [this] { return m_settings.TCPPort; },
                 [&listener](int port) {
                     listener.stopListening();
                     listener.setLocalPort(SocketErrors::portNumber(port));
                     listener.startListening();
                 },
                 [&listener] { return listener.isListening(); }, true});
}

// Each port opens on its own and one that fails is tried again at every five-second
// check; the host-master link comes up whatever the ports met.
void PelladorServer::InitSockets()
{
    m_ports.open();
    showClientPort();
    m_labels.setText(lblMaxClients, QString::number(m_settings.MaxUsers));
    m_labels.setText(lblServerType, m_settings.serverType());
    try {
        m_hostMaster.createLink();
        m_hostMaster.connectLink();
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("InitSockets"));
    }
}

// Every step runs, whatever the one before it met.
void PelladorServer::CloseSockets()
{
    m_ports.stop();
    m_feed.stop();
    m_commandListener.stopListening();
    m_clients.listener().stopListening();
    m_clients.DisAllClient();
}

// The port clients reach: the listener's own, read back from it, and nothing while it is
// closed.
void PelladorServer::showClientPort()
{
    const ClientListener &listener = m_clients.listener();
    m_labels.setText(lblServerPort, listener.isListening() ? QString::number(listener.localPort()) : QString());
}

void PelladorServer::moveClientPort()
{
    ClientListener &listener = m_clients.listener();
    if (listener.isListening() && listener.localPort() == m_settings.TCPPort)
        return;
    listener.stopListening();
    m_ports.check();
    showClientPort();
}

} // namespace quellmark::pellador
