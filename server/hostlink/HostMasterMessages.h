#pragma once

#include "server/hostlink/HostMasterSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quellmark { class LabelBoard; }

namespace quellmark::pellador {

class ClientSessions;

// What the server does with each message from the host master: the first rule that
// applies decides (its address, an activity report, new server lists, else a broadcast
// for every client).
class HostMasterMessages
{
public:
    // What one broadcast may put on every client, and all broadcasts together in a minute:
    // a host master cannot fill the clients' buffers and have them dropped.
    static constexpr int BroadcastMaxBytes = 8192;
    static constexpr int BroadcastBytesPerMinute = 16384;

    HostMasterMessages(std::function<HostMasterSettings()> settings, QString reportPath, LabelBoard &labels,
                       ClientSessions &clients, std::function<void()> informHost);

    void handle(const QByteArray &text);

    // The server's public address as the host master last reported it.
    QString ReportedAddress() const { return m_reportedAddress; }
    // The address the server shows and reports as its own: the fixed address, or
    // "Checking" until the host master reports one.
    QString serverAddress() const { return m_serverAddress; }
    // Starts over from the fixed address or "Checking".
    void resetServerAddress();

private:
    void takeReportedAddress(const QByteArray &text);
    void setServerAddress(const QString &address);
    void writeActivityReport(const QByteArray &text);
    void broadcast(const QByteArray &text);
    // Why a broadcast is not sent; empty when it may go. Counts what goes.
    QString broadcastRefusal(qsizetype size);

    std::function<HostMasterSettings()> m_settings;
    QString m_reportPath;
    LabelBoard &m_labels;
    ClientSessions &m_clients;
    std::function<void()> m_informHost;
    QString m_reportedAddress;
    QString m_serverAddress; // lblServerAddress shows it
    QString m_shownAddress; // the reported address last shown
    QDateTime m_broadcastMinute; // the start of the minute the broadcast bytes count in
    qint64 m_broadcastBytes = 0;
    bool m_refusing = false; // the last broadcast was refused: the next refusals are not logged
};

} // namespace quellmark::pellador
