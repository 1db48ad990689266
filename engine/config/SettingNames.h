#pragma once

#include "common/RegistryKeys.h"
#include "common/SharedValues.h"

#include <QString>

namespace quellmark::kestrova {

// Where the engine's settings live in the family store, and the names of its values.
namespace StoreKeys {
inline const QString &Settings = RegistryKeys::KestrovaSettings;
inline const QString &Screen = RegistryKeys::KestrovaScreen;
inline const QString &Shared = RegistryKeys::HalvaneShared;
inline const QString &Ports = RegistryKeys::HalvanePorts;
inline const QString &FamilyFolder = RegistryKeys::FamilyFolder;
} // namespace StoreKeys

// Names of the live settings. Stored values keep their store names; the few fields that
// are not stored (or are stored in another form) carry their dialog field's name.
namespace Setting {
inline const QString &IngestPath = SharedValues::IngestPath.name();
inline const QString Engine = QStringLiteral("Engine");
inline const QString &LogSize = SharedValues::LogSize.name();
inline const QString UnZipFiles = QStringLiteral("UnZipFiles");
inline const QString &PacketHost = SharedValues::PacketHost.name();
inline const QString &UdpAddress = SharedValues::UdpAddress.name();
inline const QString &UdpPort = SharedValues::UdpPort.name();
inline const QString &MaxProductSize = SharedValues::MaxProductSize.name();
inline const QString CWIDText = QStringLiteral("CWIDText");
inline const QString CWIDTime = QStringLiteral("CWIDTime");
inline const QString CWSpeed = QStringLiteral("CWSpeed");
inline const QString ComPort = QStringLiteral("ComPort");
inline const QString ComBaud = QStringLiteral("ComBaud");
inline const QString ComData = QStringLiteral("ComData");
inline const QString ComParity = QStringLiteral("ComParity");
inline const QString ComStopBit = QStringLiteral("ComStopBit");
inline const QString FillFile = QStringLiteral("FillFile");
inline const QString FillFilePriPath = QStringLiteral("FillFilePriPath");
inline const QString &ShowErrors = SharedValues::ShowErrors.name();
inline const QString &LogDaily = SharedValues::LogDaily.name();
inline const QString LogProgram = QStringLiteral("LogProgram");
inline const QString PurgeTime = QStringLiteral("PurgeTime");
inline const QString TxDelay = QStringLiteral("TxDelay");
inline const QString TxUpTime = QStringLiteral("TxUpTime");
inline const QString TxDownTime = QStringLiteral("TxDownTime");
inline const QString CompressNbrFiles = QStringLiteral("CompressNbrFiles");
inline const QString CompressBlockPri = QStringLiteral("CompressBlockPri");
inline QString CompressPri(int n) { return QStringLiteral("CompressPri%1").arg(n); }
inline QString OverWrite(int n) { return QStringLiteral("OverWrite%1").arg(n); }

// Dialog fields without a stored value of their own.
inline const QString Drumlake = QStringLiteral("chkDrumlake");
inline const QString Zintar = QStringLiteral("chkByteBlaster");
} // namespace Setting

} // namespace quellmark::kestrova
