/*
 * Names the store key paths and value names that ServerSettings reads and ServerSetupForm writes,
 * so each is spelled once. Some entries are references to names held by RegistryKeys or
 * SharedValues; the rest are literal texts defined here.
 */
#pragma once

#include "common/RegistryKeys.h"
#include "common/SharedValues.h"

#include <QString>

namespace quellmark::pellador {

// Where the server's settings live in the family store, and the names of its values.
namespace ServerKeys {
// Read through the value source's key argument by ServerSettings::read and written by the setup
// form for most of its values.
inline const QString &Settings = RegistryKeys::PelladorSettings;
inline const QString &Screen = RegistryKeys::PelladorScreen;
// The setup form writes ShowErrors and LogDaily under this key rather than under Settings.
inline const QString &Shared = RegistryKeys::HalvaneShared;
// The feeding programs' keys, read to learn which of them feeds the server.
inline const QString &IngestSettings = RegistryKeys::DrumlakeSettings;
// ServerSettings::read looks up PacketHost under this key to set the engine flag.
inline const QString &EngineSettings = RegistryKeys::KestrovaSettings;
} // namespace ServerKeys

namespace ServerValue {
inline const QString Public = QStringLiteral("Public");
inline const QString TCPPort = QStringLiteral("TCPPort");
inline const QString MaxUsers = QStringLiteral("MaxUsers");
inline const QString FixedURL = QStringLiteral("FixedURL");
inline const QString UseFixedURL = QStringLiteral("UseFixedURL");
inline const QString Location = QStringLiteral("Location");
inline const QString LogActivity = QStringLiteral("LogActivity");
// The name comes from SharedValues, so the shared reader and the setup form's writer use the same
// text.
inline const QString &ShowErrors = SharedValues::ShowErrors.name();
inline const QString &LogSize = SharedValues::LogSize.name();
inline const QString &LogDaily = SharedValues::LogDaily.name();
inline const QString RequireHostMaster = QStringLiteral("RequireHostMaster");
// Read under the server's Settings key, which ServerSettings::read passes to
// SharedValues::UdpPort.
inline const QString &UdpPort = SharedValues::UdpPort.name();
// HostMasterAddress, HostMasterPort and CommandPort are read at start-up; the setup form writes
// none of them.
inline const QString HostMasterAddress = QStringLiteral("HostMasterAddress");
inline const QString HostMasterPort = QStringLiteral("HostMasterPort");
inline const QString CommandPort = QStringLiteral("CommandPort");
inline const QString FeedSenders = QStringLiteral("FeedSenders");
inline const QString MaxUsersPerAddress = QStringLiteral("MaxUsersPerAddress");
inline const QString &PacketHost = SharedValues::PacketHost.name();
// WebPage and SupportMail are read by readHelpAddresses, with ProgramVersion's values as defaults.
inline const QString WebPage = QStringLiteral("WebPage");
inline const QString SupportMail = QStringLiteral("SupportMail");
} // namespace ServerValue

} // namespace quellmark::pellador
