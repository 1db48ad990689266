#pragma once

#include <QHostAddress>
#include <QString>

namespace quellmark {

class RegistryStore;

// Where the status page listens: the store values StatusPort (0 or absent: no page) and
// StatusAddress (default 127.0.0.1) of a program's settings key.
struct StatusSettings
{
    quint16 port = 0;
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);

    bool enabled() const { return port != 0; }

    static StatusSettings read(RegistryStore &store, const QString &keyPath);
};

} // namespace quellmark
