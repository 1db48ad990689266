#include "ingest/drumlake/DrumlakeSettings.h"

#include "common/RegistryStore.h"
#include "common/SerialDevice.h"
#include "common/TextValues.h"
#include "common/wire/RegistryKeys.h"

#include <QDir>

namespace quellmark::drumlake {

namespace {

const QString &Settings = RegistryKeys::DrumlakeSettings;

qint64 wholeNumber(RegistryStore &store, const QString &name, const QString &defaultValue)
{
    return qint64(TextValues::leadingNumber(store.read(Settings, name, defaultValue)));
}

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

DrumlakeSettings DrumlakeSettings::read(RegistryStore &store, const QString &programDir)
{
    DrumlakeSettings s;
    s.ComPort = int(wholeNumber(store, QStringLiteral("ComPort"), QStringLiteral("1")));
    s.comDevice = s.ComPort >= 1 ? serialDeviceForPort(store, s.ComPort) : QString();
    s.Baud = qint32(wholeNumber(store, QStringLiteral("Baud"), QStringLiteral("9600")));
    // Unless told otherwise, Drumlake fills the engine's ingest directory.
    const QString enginePath = store.read(RegistryKeys::KestrovaSettings, QStringLiteral("IngestPath"), {}).trimmed();
    s.receive.ingestPath = store.read(Settings, QStringLiteral("IngestPath"),
                                      enginePath.isEmpty() ? programDir + QStringLiteral("/QmData/RxFiles") : enginePath)
                               .trimmed();
    s.receive.spoolPath = programDir + QStringLiteral("/QmData/DlSpool");
    // The family's shared switch, which the server checks, counts when Drumlake has none of its own.
    const QString sharedHost = store.read(RegistryKeys::HalvaneShared, SharedValue::PacketHost, QStringLiteral("False"));
    s.PacketHost = TextValues::truthValue(store.read(Settings, SharedValue::PacketHost, sharedHost));
    s.UdpAddress = store.read(Settings, QStringLiteral("UdpAddress"), s.UdpAddress).trimmed();
    s.UdpPort = quint16(wholeNumber(store, SharedValue::UdpPort, QStringLiteral("9510")));
    s.LogSize = wholeNumber(store, SharedValue::LogSize, QStringLiteral("100000"));
    s.LogDaily = TextValues::truthValue(store.read(RegistryKeys::HalvaneShared, SharedValue::LogDaily, QStringLiteral("0")));
    s.status = StatusSettings::read(store, Settings);
    ingest::AssemblyLimits &limits = s.receive.assembly;
    limits.maxProductSize = wholeNumber(store, QStringLiteral("MaxProductSize"), QStringLiteral("33554432"));
    limits.maxProducts = int(wholeNumber(store, QStringLiteral("MaxProducts"), QStringLiteral("100")));
    limits.incompleteTimeoutMs = wholeNumber(store, QStringLiteral("IncompleteMinutes"), QStringLiteral("15")) * 60 * 1000;
    limits.fillNames = listValue(store.read(Settings, QStringLiteral("FillFiles"), QStringLiteral("FILLFILE.TXT")));
    s.receive.duplicateWindowMs = wholeNumber(store, QStringLiteral("DuplicateMinutes"), QStringLiteral("60")) * 60 * 1000;
    return s;
}

} // namespace quellmark::drumlake
