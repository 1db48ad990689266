#include "FeedPackets.h"

namespace {

QByteArray field(const QByteArray &text, int width)
{
    return text.leftJustified(width, ' ', true);
}

QByteArray numberField(int value, int width)
{
    return field(' ' + QByteArray::number(value), width);
}

QByteArray twoDigits(int value)
{
    return QByteArray::number(value).rightJustified(2, '0');
}

} // namespace

QByteArray emwinPacket(const QByteArray &fileName, int block, int total, char fill)
{
    const QByteArray data(1024, fill);
    int checksum = 0;
    for (const char byte : data)
        checksum += static_cast<unsigned char>(byte);
    const QByteArray header = "/PF" + field(fileName, 12) + "/PN" + numberField(block, 6) + "/PT"
        + numberField(total, 6) + "/CS" + numberField(checksum, 7) + "/FD8/28/2006 2:11:25 PM";
    return QByteArray(6, '\0') + field(header, 78) + "\r\n" + data + QByteArray(6, '\0');
}

QByteArray feedDatagram(char source, int loss, int sequence, const QByteArray &packet)
{
    return source + twoDigits(loss) + twoDigits(sequence) + packet;
}

QByteArray feedDatagram(char source, int loss, int sequence)
{
    return feedDatagram(source, loss, sequence, emwinPacket("ZFPSFOAL.TXT", 1, 3));
}
