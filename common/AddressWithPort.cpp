/*
 * Joins a host and a port, putting brackets around a host that contains colons: ::1 and 80 give
 * [::1]:80.
 */
#include "common/AddressWithPort.h"

namespace quellmark {

QString addressWithPort(const QString &host, int port)
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return shownHost + u':' + QString::number(port);
}

} // namespace quellmark
