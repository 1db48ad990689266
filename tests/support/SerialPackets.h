#pragma once

#include "common/wire/EmwinPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace quellmark {

// What a receiver on the serial line makes of the engine's stream: the EMWIN packets it
// carries and the files they rebuild.
namespace SerialPackets {

constexpr int PacketSize = 1116;

struct ReceivedPacket
{
    QString name;
    int block = 0;
    int total = 0;
    QByteArray bytes;
};

// Cuts a serial stream into the packets it carries; anything else (a "Transmit Timeout"
// text) is skipped.
inline QList<ReceivedPacket> packetsIn(const QByteArray &stream)
{
    static const QRegularExpression header(QStringLiteral("^/PF(\\S+)\\s*/PN (\\d+)\\s*/PT (\\d+)"));
    QList<ReceivedPacket> packets;
    const QByteArray start = QByteArray(6, '\0') + "/PF";
    for (qsizetype at = stream.indexOf(start); at >= 0 && at + PacketSize <= stream.size();
         at = stream.indexOf(start, at + PacketSize)) {
        const QByteArray packet = stream.mid(at, PacketSize);
        const auto match = header.match(QString::fromLatin1(packet.mid(6, 78)));
        if (match.hasMatch())
            packets.append({match.captured(1), match.captured(2).toInt(), match.captured(3).toInt(), packet});
    }
    return packets;
}

// The "/FD" date a packet carries, in UTC; invalid when it has none.
inline QDateTime fileDate(const ReceivedPacket &packet)
{
    const QByteArray header = packet.bytes.mid(EmwinPacket::HeaderOffset, EmwinPacket::HeaderWidth);
    const qsizetype field = header.indexOf("/FD");
    return field < 0 ? QDateTime() : EmwinPacket::parseFileDate(QString::fromLatin1(header.mid(field + 3)).trimmed());
}

// The data blocks of one file's packets, in the order they came, cut to the file's size.
inline QByteArray reassembled(const QList<ReceivedPacket> &packets, const QString &name, qsizetype size)
{
    QByteArray data;
    for (const ReceivedPacket &packet : packets) {
        if (packet.name == name)
            data += packet.bytes.mid(86, 1024);
    }
    return data.left(size);
}

} // namespace SerialPackets

} // namespace quellmark
