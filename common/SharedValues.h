#pragma once

#include "common/RegistryKeys.h"
#include "common/SettingValue.h"

namespace quellmark {

// The stored values that more than one program of the family reads, each declared once with
// its default; every program reads them through these declarations.
namespace SharedValues {

// Also send every packet to the server as a feed datagram: the engine's in its own key, each
// ingest program's in its own key or else in the family's shared key (see ingestPacketHost).
inline const SettingValue<bool> PacketHost{QStringLiteral("PacketHost"), QStringLiteral("False"), SettingReading::truth};
inline const SettingValue<QString> UdpAddress{QStringLiteral("UdpAddress"), QStringLiteral("127.255.255.255"),
                                             SettingReading::trimmed};
// The server's feed port, in each program's own key.
inline const SettingValue<qint32> UdpPort{QStringLiteral("UdpPort"), QStringLiteral("9510"), SettingReading::wholeNumber32};
// The activity log's size limit, in each program's own key.
inline const SettingValue<qint64> LogSize{QStringLiteral("LogSize"), QStringLiteral("100000"), SettingReading::wholeNumber};
inline const SettingValue<bool> LogDaily{QStringLiteral("LogDaily"), QStringLiteral("0"), SettingReading::truth,
                                        RegistryKeys::HalvaneShared};
inline const SettingValue<bool> ShowErrors{QStringLiteral("ShowErrors"), QStringLiteral("0"), SettingReading::truth,
                                          RegistryKeys::HalvaneShared};
// The largest product taken in or put together, in bytes, in each program's own key.
inline const SettingValue<qint64> MaxProductSize{QStringLiteral("MaxProductSize"), QStringLiteral("33554432"),
                                                SettingReading::wholeNumber};
// The engine's ingest directory, which the ingest programs fill unless their own key names another.
inline const SettingValue<QString> IngestPath{QStringLiteral("IngestPath"), QString(), SettingReading::trimmed,
                                             RegistryKeys::KestrovaSettings};
// Drumlake's serial line, which the server also reports (the rate) to the host master.
inline const SettingValue<qint32> DrumlakeComPort{QStringLiteral("ComPort"), QStringLiteral("1"),
                                                 SettingReading::wholeNumber32, RegistryKeys::DrumlakeSettings};
inline const SettingValue<qint32> DrumlakeBaud{QStringLiteral("Baud"), QStringLiteral("1200"), SettingReading::wholeNumber32,
                                              RegistryKeys::DrumlakeSettings};

// The ingest directory in a program directory, where a program keeps it when the store names none.
QString ingestPathIn(const QString &programDir);
// Whether the ingest program of programKey feeds the server: its own PacketHost, or else the shared one.
bool ingestPacketHost(const SettingSource &source, const QString &programKey);
// Whether any ingest program of the family feeds the server, as each of them reads it.
bool anyIngestPacketHost(const SettingSource &source);

} // namespace SharedValues

} // namespace quellmark
