#pragma once

#include <QAbstractSocket>

namespace quellmark::pellador {

// The numbers under which socket failures appear in the log and in error reports. Where a
// Windows Sockets number names the same condition it is used, so that the log reads as
// operators of the network know it; the rest are 20000 plus Qt's own code.
namespace SocketErrors {

constexpr int InvalidArgument = 10022;

int number(QAbstractSocket::SocketError error);

// "TCP/IP Error " + number + ":" + description, as socket failures are logged.
QString logText(int number, const QString &description);

// A port setting as a port number; throws RunTimeError when it is not one.
quint16 portNumber(int value);

} // namespace SocketErrors

} // namespace quellmark::pellador
