#pragma once

#include "HostMasterSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ClientSessions;
class LabelBoard;

// What the server does with each message from the host master: the first rule that
// applies decides (its address, an activity report, new server lists, else a broadcast
// for every client).
class HostMasterMessages
{
public:
    HostMasterMessages(std::function<HostMasterSettings()> settings, QString reportPath, LabelBoard &labels,
                       ClientSessions &clients, std::function<void()> informHost);

    void handle(const QByteArray &text);

    // The server's public address as the host master last reported it.
    QString ReportedAddress() const { return m_reportedAddress; }

private:
    void takeReportedAddress(const QByteArray &text);
    void writeActivityReport(const QByteArray &text);
    void broadcast(const QByteArray &text);

    std::function<HostMasterSettings()> m_settings;
    QString m_reportPath;
    LabelBoard &m_labels;
    ClientSessions &m_clients;
    std::function<void()> m_informHost;
    QString m_reportedAddress;
    QString m_shownAddress; // what lblServerAddress last got from a report
};
