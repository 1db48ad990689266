#pragma once

#include <QString>

// Where the server's settings live in the family store, and the names of its values.
namespace ServerKeys {
inline const QString Settings = QStringLiteral("Software\\Quellmark\\Pellador\\Settings");
inline const QString Screen = QStringLiteral("Software\\Quellmark\\Pellador\\Screen");
inline const QString Shared = QStringLiteral("Software\\Quellmark\\Halvane\\Shared");
// The feeding programs' keys, read to learn which of them feeds the server.
inline const QString IngestSettings = QStringLiteral("Software\\Quellmark\\Drumlake\\Settings");
inline const QString EngineSettings = QStringLiteral("Software\\Quellmark\\Kestrova\\Settings");
} // namespace ServerKeys

namespace ServerValue {
inline const QString Baud = QStringLiteral("Baud");
inline const QString Public = QStringLiteral("Public");
inline const QString TCPPort = QStringLiteral("TCPPort");
inline const QString MaxUsers = QStringLiteral("MaxUsers");
inline const QString FixedURL = QStringLiteral("FixedURL");
inline const QString UseFixedURL = QStringLiteral("UseFixedURL");
inline const QString Location = QStringLiteral("Location");
inline const QString LogActivity = QStringLiteral("LogActivity");
inline const QString ShowErrors = QStringLiteral("ShowErrors");
inline const QString LogSize = QStringLiteral("LogSize");
inline const QString LogDaily = QStringLiteral("LogDaily");
inline const QString RequireHostMaster = QStringLiteral("RequireHostMaster");
inline const QString UdpPort = QStringLiteral("UdpPort");
inline const QString HostMasterAddress = QStringLiteral("HostMasterAddress");
inline const QString HostMasterPort = QStringLiteral("HostMasterPort");
inline const QString CommandPort = QStringLiteral("CommandPort");
inline const QString PacketHost = QStringLiteral("PacketHost");
} // namespace ServerValue
