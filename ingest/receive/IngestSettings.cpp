#include "ingest/receive/IngestSettings.h"

#include "common/RegistryStore.h"
#include "common/TextValues.h"
#include "common/wire/RegistryKeys.h"

namespace quellmark::ingest {

namespace {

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
    const auto wholeNumber = [&](const QString &name, const QString &defaultValue) {
        return qint64(TextValues::leadingNumber(store.read(key, name, defaultValue)));
    };
    // Unless told otherwise, an ingest program fills the engine's ingest directory.
    const QString enginePath = store.read(RegistryKeys::KestrovaSettings, QStringLiteral("IngestPath"), {}).trimmed();
    receive.ingestPath = store.read(key, QStringLiteral("IngestPath"),
                                    enginePath.isEmpty() ? programDir + QStringLiteral("/QmData/RxFiles") : enginePath)
                             .trimmed();
    receive.spoolPath = programDir + QStringLiteral("/QmData/") + spoolName;
    // The family's shared switch, which the server checks, counts when the program has none of its own.
    const QString sharedHost = store.read(RegistryKeys::HalvaneShared, SharedValue::PacketHost, QStringLiteral("False"));
    PacketHost = TextValues::truthValue(store.read(key, SharedValue::PacketHost, sharedHost));
    UdpAddress = store.read(key, QStringLiteral("UdpAddress"), UdpAddress).trimmed();
    UdpPort = quint16(wholeNumber(SharedValue::UdpPort, QStringLiteral("9510")));
    LogSize = wholeNumber(SharedValue::LogSize, QStringLiteral("100000"));
    LogDaily = TextValues::truthValue(store.read(RegistryKeys::HalvaneShared, SharedValue::LogDaily, QStringLiteral("0")));
    status = StatusSettings::read(store, key);
    AssemblyLimits &limits = receive.assembly;
    limits.maxProductSize = wholeNumber(QStringLiteral("MaxProductSize"), QStringLiteral("33554432"));
    limits.maxProducts = int(wholeNumber(QStringLiteral("MaxProducts"), QStringLiteral("100")));
    limits.incompleteTimeoutMs = wholeNumber(QStringLiteral("IncompleteMinutes"), QStringLiteral("15")) * 60 * 1000;
    limits.fillNames = listValue(store.read(key, QStringLiteral("FillFiles"), QStringLiteral("FILLFILE.TXT")));
    receive.duplicateWindowMs = wholeNumber(QStringLiteral("DuplicateMinutes"), QStringLiteral("60")) * 60 * 1000;
}

} // namespace quellmark::ingest
