#pragma once

#include "common/ProgramState.h"
#include "common/SettingValue.h"

#include <QString>

#include <functional>

namespace quellmark { class RegistryStore; }

namespace quellmark::pellador {

// Which feeding programs say they send their packets to this server.
struct FeedingPrograms
{
    bool ingest = false; // an ingest program (its own key, else the shared key)
    bool engine = false; // the retransmission engine
};

// The server-wide copies of the settings. Read once at start-up; every other part reads
// these, never the store.
struct ServerSettings
{
    QString IngestBaud;
    bool Public = false;
    int TCPPort = 0;
    int MaxUsers = 0;
    QString FixedURL;
    bool UseFixedURL = false;
    QString Location;
    bool LogActivity = false;
    bool ShowErrors = false;
    qint64 LogSize = 0;
    bool LogDaily = false;
    bool RequireHostMaster = false;
    qint32 UdpPort = 0;
    QString HostMasterAddress;
    int HostMasterPort = 0;
    int CommandPort = 0;
    // Where the Help menu sends the operator.
    QString WebPage;
    QString SupportMail;
    // Store-only safeguards: who may feed the server, and how many connections one
    // address may hold.
    QString FeedSenders;
    int MaxUsersPerAddress = 0;

    // A value source: key path, value name and default in, the stored text out.
    using Source = SettingSource;

    // Every value in start-up order; returns the two feeding flags, which are not kept.
    FeedingPrograms read(const Source &source);
    FeedingPrograms read(RegistryStore &store);
    // The Help menu's addresses, read after the start-up values.
    void readHelpAddresses(const Source &source);
    void readHelpAddresses(RegistryStore &store);
    // The settings as a fresh install has them.
    static ServerSettings defaults();

    // What shutdown stores: Public and Location.
    void writeAtShutdown(RegistryStore &store) const;
    static QList<ProgramState::Value> shutdownValues();

    // "Public" or "Private", as the main window shows the server type.
    QString serverType() const;

    // A stored number as a whole number: the leading number, rounded half to even.
    static qint32 wholeNumber(const QString &text);
    static QString truthText(bool value);
};

} // namespace quellmark::pellador
