/*
 * Parses the serial line text, or its four fields, into LineSettings and counts the bits one
 * character takes on the wire. Every rejected field throws the same invalid-property error, which
 * carries the whole text.
 */
#include "engine/config/PortConfiguration.h"

#include "engine/config/OutputErrors.h"
#include "common/RunTimeError.h"

#include <QStringList>

namespace quellmark::kestrova {

namespace {

// Error 380 with source "ComPort", with the joined fields in its message whichever field failed.
[[noreturn]] void invalid(const QString &text)
{
    throw RunTimeError(OutputErrors::InvalidPropertyValue, QStringLiteral("Invalid property value: ") + text,
                       QStringLiteral("ComPort"));
}

// Only the exact texts 1, 1.5 and 2 are taken; anything else throws.
LineSettings::StopBits stopBitsFrom(const QString &field, const QString &text)
{
    if (field == QStringLiteral("1"))
        return LineSettings::StopBits::One;
    if (field == QStringLiteral("1.5"))
        return LineSettings::StopBits::OneAndHalf;
    if (field == QStringLiteral("2"))
        return LineSettings::StopBits::Two;
    invalid(text);
}

} // namespace

LineSettings LineSettings::parse(const QString &text)
{
    return fromFields(text.split(u','));
}

LineSettings LineSettings::fromFields(const QStringList &fields)
{
    const QString text = fields.join(u',');
    if (fields.size() != 4)
        invalid(text);
    LineSettings settings;
    bool rateOk = false;
    bool bitsOk = false;
    settings.baudRate = fields[0].trimmed().toInt(&rateOk);
    settings.dataBits = fields[2].trimmed().toInt(&bitsOk);
    // Parity is upper-cased, so "n" passes, and it must be a single one of N, E, O, M or S. Data
    // bits must lie from 5 to 8, and the rate must be above zero.
    const QString parity = fields[1].trimmed().toUpper();
    if (!rateOk || settings.baudRate <= 0 || !bitsOk || settings.dataBits < 5 || settings.dataBits > 8
        || parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        invalid(text);
    settings.parity = parity.at(0).toLatin1();
    settings.stopBits = stopBitsFrom(fields[3].trimmed(), text);
    return settings;
}

double LineSettings::bitsPerCharacter() const
{
    const double stop = stopBits == StopBits::One ? 1.0 : stopBits == StopBits::OneAndHalf ? 1.5 : 2.0;
    // One start bit, the data bits, a parity bit unless parity is N, and the stop bits: 8,N,2
    // gives 1+8+0+2 = 11.
    return 1.0 + dataBits + (parity == 'N' ? 0.0 : 1.0) + stop;
}

} // namespace quellmark::kestrova
