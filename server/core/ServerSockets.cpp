#include "PelladorServer.h"

#include "RunTimeError.h"
#include "ServerLabels.h"
#include "ServerReports.h"
#include "SocketErrors.h"

using namespace ServerLabels;

// A step that fails is reported and the steps after it are skipped; the window then
// shows whatever state the components reached.
void PelladorServer::InitSockets()
{
    try {
        m_feed.start(m_settings.UdpPort);

        m_commandListener.stopListening();
        m_commandListener.startListening(m_settings.CommandPort);

        ClientListener &listener = m_clients.listener();
        listener.stopListening();
        listener.setLocalPort(SocketErrors::portNumber(m_settings.TCPPort));
        listener.startListening();

        m_labels.setText(lblServerPort, QString::number(listener.localPort()));
        m_labels.setText(lblMaxClients, QString::number(m_settings.MaxUsers));
        m_labels.setText(lblServerType, m_settings.serverType());

        m_hostMaster.createLink();
        m_hostMaster.connectLink();
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("InitSockets"));
    }
}

// Every step runs, whatever the one before it met.
void PelladorServer::CloseSockets()
{
    m_feed.stop();
    m_commandListener.stopListening();
    m_clients.listener().stopListening();
    m_clients.DisAllClient();
}
