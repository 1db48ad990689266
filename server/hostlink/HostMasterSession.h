#pragma once

#include "server/hostlink/HostLinkState.h"
#include "server/hostlink/HostMasterLink.h"
#include "server/hostlink/HostMasterMessages.h"
#include "server/hostlink/HostMasterSettings.h"
#include "server/hostlink/StatusReport.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quellmark { class LabelBoard; }

namespace quellmark::pellador {

class ClientSessions;

// The server's side of the host-master link: the link's events with their log lines,
// the status report (InformHost) that also brings a lost link back, the address question,
// "ShowActivity" and the host master's messages.
class HostMasterSession : public QObject
{
    Q_OBJECT

public:
    // Read at every use, so that changed settings count at once.
    struct Sources
    {
        std::function<HostMasterSettings()> settings;
        std::function<StatusReport()> status;
        QString reportPath; // BBReport.txt
    };

    HostMasterSession(Sources sources, LabelBoard &labels, ClientSessions &clients, QObject *parent = nullptr);

    // The link exists from the first createLink until releaseLink; until then every
    // message the server would send is dropped.
    void createLink();
    // Drops any connection and connects anew; throws RunTimeError for a port that is not one.
    void connectLink();
    void disconnectLink();
    void releaseLink();
    HostMasterLink *link() const { return m_link.get(); }

    // Sends the status report, or starts connecting when the link is down.
    void InformHost();
    // "WhatsMyIP?", when the link is up.
    void askAddress();
    // The operator's request for an activity report, when the link is up; errors are ignored.
    void showActivity();

    HostLinkState state() const { return m_state; }
    QString ReportedAddress() const { return m_messages.ReportedAddress(); }
    QString serverAddress() const { return m_messages.serverAddress(); }
    void resetServerAddress() { m_messages.resetServerAddress(); }

signals:
    void stateChanged(HostLinkState state);

private:
    void onConnected(int status, const QString &description);
    void onDisconnected(int status, const QString &description);
    void onError(int code, const QString &description);
    void sendReport();
    void setState(HostLinkState state);

    Sources m_sources;
    HostMasterMessages m_messages;
    std::unique_ptr<HostMasterLink> m_link;
    HostLinkState m_state = HostLinkState::Offline;
    QString m_failureLogged; // the failure last logged, with the address it met
};

} // namespace quellmark::pellador
