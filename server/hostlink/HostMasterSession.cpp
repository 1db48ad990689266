/*
 * Owns the optional link to the host master and turns its events into state changes and log lines.
 * The link is created on demand, and its messages go to a HostMasterMessages member whose callback
 * runs InformHost when the reported address changes. InformHost is the path that reconnects: it
 * sends the status report while connected and starts a connection when the link is idle. onError
 * remembers the last failure together with its address, so a repeated identical failure is logged
 * once; a successful connect clears that memory.
 */
#include "server/hostlink/HostMasterSession.h"

#include "common/ActivityLog.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerReports.h"
#include "server/clients/SocketErrors.h"

namespace quellmark::pellador {

namespace {

const QString HostSource = QStringLiteral("Host");
const QString InformHostSource = QStringLiteral("InformHost");
const QByteArray AddressQuestion = QByteArrayLiteral("WhatsMyIP?");

// Refused and timed out: the host master cannot be reached at all.
bool isContactFailure(int code)
{
    return code == 10061 || code == 10060;
}

} // namespace

HostMasterSession::HostMasterSession(Sources sources, LabelBoard &labels, ClientSessions &clients, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_messages(m_sources.settings, m_sources.reportPath, labels, clients, [this] { InformHost(); })
{
}

void HostMasterSession::createLink()
{
    // A second call keeps the existing link and its connection.
    if (m_link)
        return;
    // Has no Qt parent: m_link alone owns it.
    m_link = std::make_unique<HostMasterLink>();
    connect(m_link.get(), &HostMasterLink::connected, this, &HostMasterSession::onConnected);
    connect(m_link.get(), &HostMasterLink::disconnected, this, &HostMasterSession::onDisconnected);
    connect(m_link.get(), &HostMasterLink::dataReceived, this, [this](const QByteArray &text) { m_messages.handle(text); });
    connect(m_link.get(), &HostMasterLink::messageTooLong, this, [] {
        WriteLog(HostSource, QStringLiteral("Message Of %1 Bytes Or More Dropped").arg(HostMasterLink::InBufferSize));
    });
}

void HostMasterSession::connectLink()
{
    // Without a link nothing connects, so createLink must come first.
    if (!m_link)
        return;
    const HostMasterSettings settings = m_sources.settings();
    m_link->connectTo(settings.address, settings.port);
}

void HostMasterSession::disconnectLink()
{
    if (m_link)
        m_link->disconnectLink();
}

void HostMasterSession::releaseLink()
{
    // Destroying the link raises no disconnected event, so Offline is set here directly.
    m_link.reset();
    setState(HostLinkState::Offline);
}

// An attempt under way is left to finish: starting over every 15 seconds would never let
// a slow one succeed or time out.
void HostMasterSession::InformHost()
{
    if (!m_link)
        return;
    try {
        if (m_link->isConnected())
            sendReport();
        else if (!m_link->isConnecting())
            connectLink();
    } catch (const RunTimeError &error) {
        // A bad port from connectTo, or a send error rethrown by sendReport, ends here instead of
        // at the caller.
        reportServerError(error, InformHostSource);
    }
}

void HostMasterSession::sendReport()
{
    const QByteArray report = m_sources.status().text();
    if (!m_link->isConnected())
        return;
    const HostMasterLink::SendResult result = m_link->send(report);
    // Success and the not-connected and closing refusals stay quiet; a lost link is handled by the
    // link's own disconnected event.
    switch (result.error) {
    case 0:
    case HostMasterLink::NotConnected:
    case HostMasterLink::LinkClosing:
        return;
    case HostMasterLink::SendBufferFull:
        // The next call connects again.
        WriteLog(InformHostSource, QStringLiteral("Buffer Full"));
        m_link->disconnectLink();
        return;
    default:
        // Any other send error leaves as RunTimeError and is caught in InformHost.
        throw RunTimeError(result.error, result.description);
    }
}

void HostMasterSession::askAddress()
{
    if (m_link && m_link->isConnected())
        m_link->send(AddressQuestion);
}

void HostMasterSession::showActivity()
{
    if (m_link && m_link->isConnected())
        m_link->send(QByteArrayLiteral("ShowActivity"));
}

void HostMasterSession::onConnected(int status, const QString &description)
{
    // A nonzero status is a failed attempt: it is logged and the state is left as it was.
    if (status != 0) {
        onError(status, description);
        return;
    }
    WriteLog(HostSource, QStringLiteral("Connected to Host Master."));
    // Forgetting the last failure lets the same failure be logged again after this success.
    m_failureLogged.clear();
    setState(HostLinkState::Online);
    // Asks at once, so the shown address is updated as soon as the reply comes.
    m_link->send(AddressQuestion);
}

// No reconnection here: the next status report connects again.
void HostMasterSession::onDisconnected(int status, const QString &description)
{
    if (status != 0)
        onError(status, description);
    WriteLog(HostSource, QStringLiteral("Host Master disconnected."));
    setState(HostLinkState::Offline);
}

// A host master that stays unreachable is named once, not at every report: again only
// once the link has been up, or the failure or the address tried is another.
void HostMasterSession::onError(int code, const QString &description)
{
    const HostMasterSettings settings = m_sources.settings();
    // With requireHostMaster set, the two contact failures get their own line with the bare
    // number; every other code uses SocketErrors' text.
    const QString line = settings.requireHostMaster && isContactFailure(code)
        ? QStringLiteral("Cannot Contact Host Master - %1").arg(code)
        : SocketErrors::logText(code, description);
    // The key holds address and port, so a failure with the same code at another host master is
    // still logged.
    const QString failure = QStringLiteral("%1:%2 %3").arg(settings.address).arg(settings.port).arg(line);
    if (failure == m_failureLogged)
        return;
    m_failureLogged = failure;
    WriteLog(HostSource, line);
}

void HostMasterSession::setState(HostLinkState state)
{
    // Emits only on a real change, so Offline after Offline raises no signal.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace quellmark::pellador
