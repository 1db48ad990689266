/*
 * Gives socket failures a log number and log text, and checks port settings. number keeps the
 * listed numbers for the errors it names and maps every other error to 20000 plus Qt's code.
 */
#include "server/clients/SocketErrors.h"

#include "common/RunTimeError.h"

namespace quellmark::pellador {

namespace SocketErrors {

int number(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    default:
        return 20000 + static_cast<int>(error);
    }
}

QString logText(int number, const QString &description)
{
    return QStringLiteral("TCP/IP Error %1:").arg(number) + description;
}

quint16 portNumber(int value)
{
    // Only 0 to 65535 pass; anything else throws with InvalidArgument as the code.
    if (value < 0 || value > 65535)
        throw RunTimeError(InvalidArgument, QStringLiteral("Invalid port number %1").arg(value));
    return static_cast<quint16>(value);
}

} // namespace SocketErrors

} // namespace quellmark::pellador
