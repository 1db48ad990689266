/*
 * Looks up COM<n> in the family's Ports key, by default the zero-based tty device: port 1 gives
 * /dev/ttyS0.
 */
#include "common/SerialDevice.h"

#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"

namespace quellmark {

QString serialDeviceForPort(RegistryStore &store, int portNumber)
{
    return store.read(RegistryKeys::HalvanePorts, QStringLiteral("COM%1").arg(portNumber),
                      QStringLiteral("/dev/ttyS%1").arg(portNumber - 1));
}

} // namespace quellmark
