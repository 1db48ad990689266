/*
 * Sorts each message from the host master by its content and acts on it. An address reply sets the
 * address shown on the label board and, when it changes, calls back so the host is informed. An
 * activity report replaces the report file, a server list goes to the client sessions, and
 * anything else is broadcast to every client within byte limits. Settings are fetched through the
 * callback at each use, so a change counts from the next message. The broadcast limit keeps a
 * one-minute window and a refusing flag between calls.
 */
#include "server/hostlink/HostMasterMessages.h"

#include "common/ActivityLog.h"
#include "server/clients/ClientSessions.h"
#include "common/Clock.h"
#include "common/LabelBoard.h"
#include "common/PrintableText.h"
#include "server/clients/ServerLabels.h"

#include <QSaveFile>

namespace quellmark::pellador {

namespace {

const QByteArray AddressReply = QByteArrayLiteral("YourIPIs");
const QByteArray ActivityReport = QByteArrayLiteral("ActivityReport");
const QByteArray ServerListHead = QByteArrayLiteral("ServerList|");
const QString HostAllSource = QStringLiteral("Host All");
constexpr qint64 MinuteMs = 60'000;

} // namespace

HostMasterMessages::HostMasterMessages(std::function<HostMasterSettings()> settings, QString reportPath,
                                       LabelBoard &labels, ClientSessions &clients, std::function<void()> informHost)
    : m_settings(std::move(settings))
    , m_reportPath(std::move(reportPath))
    , m_labels(labels)
    , m_clients(clients)
    , m_informHost(std::move(informHost))
{
}

void HostMasterMessages::handle(const QByteArray &text)
{
    // The tests run in this order, and the first two match the marker anywhere in the text. A
    // broadcast that holds "YourIPIs" or "ActivityReport" is therefore handled as that message,
    // while only the server list must lead.
    if (text.contains(AddressReply))
        takeReportedAddress(text);
    else if (text.contains(ActivityReport))
        writeActivityReport(text);
    else if (text.startsWith(ServerListHead))
        m_clients.updateServerLists(text);
    else
        broadcast(text);
}

// The address follows the reply's eight letters; a change is reported at once.
void HostMasterMessages::takeReportedAddress(const QByteArray &text)
{
    m_reportedAddress = QString::fromLatin1(text.mid(AddressReply.size()));
    const HostMasterSettings settings = m_settings();
    // A fixed address wins and is set again on every reply. The reported one is still kept for
    // ReportedAddress, and no host report is triggered.
    if (settings.useFixedURL) {
        setServerAddress(settings.fixedURL);
        return;
    }
    // The comparison is against the last shown reported address, not m_serverAddress, so only a
    // new value from the host master passes.
    if (m_reportedAddress == m_shownAddress)
        return;
    m_shownAddress = m_reportedAddress;
    setServerAddress(m_shownAddress);
    // Sends a fresh status report carrying the new address.
    m_informHost();
}

void HostMasterMessages::resetServerAddress()
{
    const HostMasterSettings settings = m_settings();
    // The fixed address when one is set, else a placeholder until the next address reply.
    setServerAddress(settings.useFixedURL ? settings.fixedURL : QStringLiteral("Checking"));
}

void HostMasterMessages::setServerAddress(const QString &address)
{
    m_serverAddress = address;
    m_labels.setText(ServerLabels::lblServerAddress, address);
}

// The report replaces the previous one. A report that cannot be written costs one log line.
void HostMasterMessages::writeActivityReport(const QByteArray &text)
{
    // QSaveFile writes aside and replaces the file only on commit, so a failed write leaves the
    // previous report in place. The fallback writes in place where no temporary file can be made.
    QSaveFile file(m_reportPath);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        // The marker is cut off and the body ends with CRLF.
        file.write(text.mid(ActivityReport.size()) + QByteArrayLiteral("\r\n"));
        if (file.commit())
            return;
    }
    WriteLog(QStringLiteral("Host"), QStringLiteral("BBReport.txt not written - ") + file.errorString());
}

// The host master encodes broadcasts itself: they go out as they came. Control bytes
// reach the log in their printable form, so they cannot break its lines.
void HostMasterMessages::broadcast(const QByteArray &text)
{
    const QString refusal = broadcastRefusal(text.size());
    if (!refusal.isEmpty()) {
        // Only the first refusal after a sent broadcast is logged. m_refusing stays set until a
        // broadcast goes through.
        if (!m_refusing)
            WriteLog(HostAllSource, QStringLiteral("Broadcast Of %1 Bytes Not Sent - ").arg(text.size()) + refusal);
        m_refusing = true;
        return;
    }
    m_refusing = false;
    if (m_settings().logActivity)
        WriteLog(HostAllSource, printableText(QString::fromLatin1(text)));
    m_clients.SendToAllClients(text);
}

QString HostMasterMessages::broadcastRefusal(qsizetype size)
{
    if (size > BroadcastMaxBytes)
        return QStringLiteral("Longer Than %1 Bytes").arg(BroadcastMaxBytes);
    const QDateTime now = Clock::current().now();
    // The window restarts when it is unset, when the clock went back, or once 60 s have passed
    // since it began; it is fixed, not sliding. For example, 10000 bytes at 0 s, then 8000 at 30
    // s: 18000 > 16384, so the second is refused. At 60 s the count starts again from 0.
    if (!m_broadcastMinute.isValid() || now < m_broadcastMinute || m_broadcastMinute.msecsTo(now) >= MinuteMs) {
        m_broadcastMinute = now;
        m_broadcastBytes = 0;
    }
    if (m_broadcastBytes + size > BroadcastBytesPerMinute)
        return QStringLiteral("More Than %1 Bytes In A Minute").arg(BroadcastBytesPerMinute);
    // Only sent broadcasts are counted; a refused one adds nothing.
    m_broadcastBytes += size;
    return {};
}

} // namespace quellmark::pellador
