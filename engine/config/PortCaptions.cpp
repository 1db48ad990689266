/*
 * Steps the port, rate and stop-bit captions by one click, each from the caption's current text.
 */
#include "engine/config/PortCaptions.h"

#include "common/TextValues.h"

#include <QStringList>

namespace quellmark::kestrova {

namespace PortCaptions {

QString nextPort(const QString &caption, bool leftButton)
{
    // Wraps at both ends: "8" with the left button gives 9, then 1; "1" with another button gives
    // 0, then 8.
    int port = int(TextValues::leadingNumber(caption)) + (leftButton ? 1 : -1);
    if (port > 8)
        port = 1;
    if (port == 0)
        port = 8;
    return QString::number(port);
}

QString nextBaud(const QString &caption)
{
    static const QStringList rates = {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("9600"),
                                      QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                                      QStringLiteral("115200")};
    const qsizetype at = rates.indexOf(caption);
    if (at < 0)
        return caption;
    // The last rate wraps round to the first: "115200" gives "1200".
    return rates.at((at + 1) % rates.size());
}

QString nextStopBits(const QString &caption)
{
    return caption == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
}

} // namespace PortCaptions

} // namespace quellmark::kestrova
