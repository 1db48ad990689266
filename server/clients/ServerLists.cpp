/*
 * Builds the byte-inverted server list message and parses the host master's update into the two
 * list models. Entries on the wire each end in a terminator: '|' for servers and '+' for
 * satellites.
 */
#include "server/clients/ServerLists.h"

#include "common/wire/InvertBytes.h"

namespace quellmark::pellador {

namespace {

const QByteArray UpdateHead = QByteArrayLiteral("ServerList|");
const QByteArray SatelliteMark = QByteArrayLiteral("/SatServers/");

QByteArray joinTerminated(const QStringList &entries, char terminator)
{
    QByteArray text;
    for (const QString &entry : entries)
        text += entry.toLatin1() + terminator;
    return text;
}

// Every entry that ends with the terminator; text after the last one is not an entry.
QStringList terminatedEntries(const QByteArray &text, char terminator, qsizetype *consumed)
{
    QStringList entries;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(terminator); end >= 0; end = text.indexOf(terminator, start)) {
        entries.append(QString::fromLatin1(text.mid(start, end - start)));
        start = end + 1;
    }
    *consumed = start;
    return entries;
}

} // namespace

QByteArray ServerLists::BuildServerListMessage() const
{
    const QByteArray message = QByteArrayLiteral("/ServerList/") + joinTerminated(servers(), '|')
        + QByteArrayLiteral("\\ServerList\\") + SatelliteMark + joinTerminated(satelliteServers(), '+')
        + QByteArrayLiteral("\\SatServers\\");
    return InvertBytes(message);
}

void ServerLists::applyUpdate(const QByteArray &text)
{
    // Skips the length of the head without checking the head's text.
    const QByteArray remainder = text.mid(UpdateHead.size());
    qsizetype consumed = 0;
    setServers(terminatedEntries(remainder, '|', &consumed));
    const QByteArray rest = remainder.mid(consumed);
    const qsizetype mark = rest.indexOf(SatelliteMark);
    // Without the satellite mark, the satellite list stays as it was.
    if (mark < 0)
        return;
    SatServerList.setStringList(terminatedEntries(rest.mid(mark + SatelliteMark.size()), '+', &consumed));
}

} // namespace quellmark::pellador
