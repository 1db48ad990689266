#pragma once

#include <QString>
#include <QStringList>

namespace quellmark::kestrova {

// Line settings of the serial port, read from the text "1200,N,8,2" (data rate, parity,
// data bits, stop bits).
struct LineSettings
{
    enum class StopBits { One, OneAndHalf, Two };

    qint32 baudRate = 1200;
    char parity = 'N'; // N, E, O, M (mark) or S (space)
    int dataBits = 8;
    StopBits stopBits = StopBits::Two;

    // Throws RunTimeError (invalid property value) for a text that names no valid setting.
    static LineSettings parse(const QString &text);
    // The same from the four fields: rate, parity, data bits, stop bits.
    static LineSettings fromFields(const QStringList &fields);

    // Start bit, data bits, parity bit and stop bits of one character on the wire.
    double bitsPerCharacter() const;
};

struct PortConfiguration
{
    static constexpr int DefaultOutBufferSize = 10000;

    qint16 portNumber = 1;
    LineSettings line;
    int outBufferSize = DefaultOutBufferSize;
};

} // namespace quellmark::kestrova
