#pragma once

#include <QString>

namespace quellmark {

// "host:port", with an IPv6 address in brackets so that its colons do not run into the port.
QString addressWithPort(const QString &host, int port);

} // namespace quellmark
