/*
 * Reads the status page's port and address from a settings key. A port of 70000 or text such as
 * "web" fails the check and leaves 0, which turns the page off, and an address that cannot be
 * parsed leaves loopback.
 */
#include "common/status/StatusSettings.h"

#include "common/RegistryStore.h"

namespace quellmark {

StatusSettings StatusSettings::read(RegistryStore &store, const QString &keyPath)
{
    StatusSettings settings;
    bool valid = false;
    const uint port = store.read(keyPath, QStringLiteral("StatusPort"), QStringLiteral("0")).trimmed().toUInt(&valid);
    settings.port = valid && port <= 65535 ? quint16(port) : 0;
    const QHostAddress address(store.read(keyPath, QStringLiteral("StatusAddress"), QStringLiteral("127.0.0.1")).trimmed());
    if (!address.isNull())
        settings.address = address;
    return settings;
}

} // namespace quellmark
