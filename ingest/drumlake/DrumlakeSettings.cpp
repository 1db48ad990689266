/*
 * Reads the port number and baud from the shared values, then the device for that port from the
 * store, then the settings common to ingest programs.
 */
#include "ingest/drumlake/DrumlakeSettings.h"

#include "common/RegistryStore.h"
#include "common/SerialDevice.h"
#include "common/RegistryKeys.h"

namespace quellmark::drumlake {

DrumlakeSettings DrumlakeSettings::read(RegistryStore &store, const QString &programDir)
{
    const QString &key = RegistryKeys::DrumlakeSettings;
    DrumlakeSettings s;
    const SettingSource source = settingSource(store);
    s.ComPort = SharedValues::DrumlakeComPort.read(source);
    // A port number below 1 gets an empty device, which ReceivePort refuses to open.
    s.comDevice = s.ComPort >= 1 ? serialDeviceForPort(store, s.ComPort) : QString();
    s.Baud = SharedValues::DrumlakeBaud.read(source);
    s.readShared(store, key, programDir, QStringLiteral("DlSpool"));
    return s;
}

} // namespace quellmark::drumlake
