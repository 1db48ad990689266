#include "ingest/drumlake/DrumlakeSettings.h"

#include "common/RegistryStore.h"
#include "common/SerialDevice.h"
#include "common/TextValues.h"
#include "common/wire/RegistryKeys.h"

namespace quellmark::drumlake {

DrumlakeSettings DrumlakeSettings::read(RegistryStore &store, const QString &programDir)
{
    const QString &key = RegistryKeys::DrumlakeSettings;
    DrumlakeSettings s;
    s.ComPort = int(TextValues::leadingNumber(store.read(key, QStringLiteral("ComPort"), QStringLiteral("1"))));
    s.comDevice = s.ComPort >= 1 ? serialDeviceForPort(store, s.ComPort) : QString();
    s.Baud = qint32(TextValues::leadingNumber(store.read(key, QStringLiteral("Baud"), QStringLiteral("9600"))));
    s.readShared(store, key, programDir, QStringLiteral("DlSpool"));
    return s;
}

} // namespace quellmark::drumlake
