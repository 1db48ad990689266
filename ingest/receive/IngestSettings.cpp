/*
 * Reads the settings every ingest program shares from one registry key: the ingest and spool
 * paths, the packet-host feed, the log limits, the status page and the product assembly limits.
 * Shared values go through SharedValues with the store's SettingSource. Plain whole numbers are
 * read with text defaults, and minute counts are converted to milliseconds.
 */
#include "ingest/receive/IngestSettings.h"

#include "common/RegistryStore.h"
#include "common/SharedValues.h"

namespace quellmark::ingest {

namespace {

// Splits the text at commas, trims each name, drops blanks and uppercases the rest: " a, ,b" gives
// "A" and "B", and empty text gives an empty list.
QStringList listValue(const QString &text)
{
    QStringList names;
    for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed().toUpper());
    }
    return names;
}

} // namespace

void IngestSettings::readShared(RegistryStore &store, const QString &key, const QString &programDir,
                                const QString &spoolName)
{
    const SettingSource source = settingSource(store);
    const auto wholeNumber = [&](const QString &name, const QString &defaultValue) {
        return SettingReading::wholeNumber(store.read(key, name, defaultValue));
    };
    // Unless told otherwise, an ingest program fills the engine's ingest directory.
    const QString enginePath = SharedValues::IngestPath.read(source);
    // The key's own IngestPath comes first, then the engine's path, then the directory that
    // ingestPathIn derives from the program directory.
    receive.ingestPath = SharedValues::IngestPath.fromText(
        store.read(key, SharedValues::IngestPath.name(),
                   enginePath.isEmpty() ? SharedValues::ingestPathIn(programDir) : enginePath));
    // "/opt/station" with "DlSpool" gives "/opt/station/QmData/DlSpool".
    receive.spoolPath = programDir + QStringLiteral("/QmData/") + spoolName;
    PacketHost = SharedValues::ingestPacketHost(source, key);
    UdpAddress = SharedValues::UdpAddress.read(source, key);
    UdpPort = quint16(SharedValues::UdpPort.read(source, key));
    LogSize = SharedValues::LogSize.read(source, key);
    LogDaily = SharedValues::LogDaily.read(source);
    status = StatusSettings::read(store, key);
    AssemblyLimits &limits = receive.assembly;
    limits.maxProductSize = SharedValues::MaxProductSize.read(source, key);
    limits.maxProducts = int(wholeNumber(QStringLiteral("MaxProducts"), QStringLiteral("100")));
    // The default of 15 minutes becomes 15 × 60 × 1000 = 900000 ms.
    limits.incompleteTimeoutMs = wholeNumber(QStringLiteral("IncompleteMinutes"), QStringLiteral("15")) * 60 * 1000;
    limits.fillNames = listValue(store.read(key, QStringLiteral("FillFiles"), QStringLiteral("FILLFILE.TXT")));
    receive.duplicateWindowMs = wholeNumber(QStringLiteral("DuplicateMinutes"), QStringLiteral("60")) * 60 * 1000;
}

} // namespace quellmark::ingest
