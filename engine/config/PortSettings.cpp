/*
 * Turns the five port texts into PortSettings once. The completeness flag and the shown rate are
 * kept apart from the parsed configuration. A parse failure is stored instead of thrown, so it
 * surfaces only when configuration() is called.
 */
#include "engine/config/PortSettings.h"

#include "engine/config/OutputErrors.h"
#include "common/TextValues.h"

#include <cmath>
#include <limits>

namespace quellmark::kestrova {

namespace {

qint16 portNumberOf(double number)
{
    const double value = std::round(number);
    // Rounds first, so 1.4 gives port 1 and 0.4 is refused; anything outside 1 to 32767 throws
    // error 8002.
    if (value < 1 || value > std::numeric_limits<qint16>::max())
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    return qint16(value);
}

} // namespace

PortSettings PortSettings::fromTexts(const Texts &texts)
{
    PortSettings settings;
    settings.complete = !texts.port.isEmpty() && !texts.baud.isEmpty() && !texts.parity.isEmpty()
        && !texts.data.isEmpty() && !texts.stopBits.isEmpty();
    // The rate's leading number is kept even when the line settings are refused.
    settings.baudRate = qint32(TextValues::leadingNumber(texts.baud));
    try {
        PortConfiguration configuration;
        configuration.portNumber = portNumberOf(TextValues::leadingNumber(texts.port));
        configuration.line = LineSettings::fromFields(
            {texts.baud.trimmed(), texts.parity.trimmed(), texts.data.trimmed(), texts.stopBits.trimmed()});
        settings.m_configuration = configuration;
    } catch (const RunTimeError &error) {
        settings.m_error = error;
    }
    return settings;
}

PortConfiguration PortSettings::configuration() const
{
    if (m_error)
        throw *m_error;
    return *m_configuration;
}

} // namespace quellmark::kestrova
