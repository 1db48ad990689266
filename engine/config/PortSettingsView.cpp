/*
 * Holds the port configuration parsed from the engine's current port values and parses it again
 * whenever the form announces a change to a port field. The form hands a text to the engine's
 * settings before it emits textChanged, so refresh already reads the new value. A failed parse is
 * kept and thrown on each configuration() call.
 */
#include "engine/config/PortSettingsView.h"

#include "engine/config/EngineSetupForm.h"
#include "engine/config/OutputErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quellmark::kestrova {

namespace {

const QList<QString> &portFields()
{
    static const QList<QString> names = {Setting::ComPort, Setting::ComBaud, Setting::ComParity, Setting::ComData,
                                         Setting::ComStopBit};
    return names;
}

qint16 portNumberOf(double number)
{
    const double value = std::round(number);
    if (value < 1 || value > std::numeric_limits<qint16>::max())
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    return qint16(value);
}

} // namespace

PortSettingsView::PortSettingsView(const EngineSetupForm &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    refresh();
    connect(&m_settings, &EngineSetupForm::textChanged, this, [this](const QString &name) {
        // Only the five port fields start a new parse; edits to other fields leave the stored
        // result as it is.
        if (portFields().contains(name))
            refresh();
    });
}

PortConfiguration PortSettingsView::configuration() const
{
    if (m_error)
        throw *m_error;
    return *m_configuration;
}

void PortSettingsView::refresh()
{
    const EngineConfig &config = m_settings.config();
    const QStringList line = {config.ComBaud.trimmed(), config.ComParity.trimmed(), config.ComData.trimmed(),
                              config.ComStopBit.trimmed()};
    m_complete = !config.ComPort.isEmpty() && !config.ComBaud.isEmpty() && !config.ComParity.isEmpty()
        && !config.ComData.isEmpty() && !config.ComStopBit.isEmpty();
    // Both results are cleared first, so an outcome from earlier texts never survives a new parse.
    m_configuration.reset();
    m_error.reset();
    try {
        PortConfiguration configuration;
        configuration.portNumber = portNumberOf(config.comPortNumber());
        configuration.line = LineSettings::fromFields(line);
        m_configuration = configuration;
    } catch (const RunTimeError &error) {
        m_error = error;
    }
}

} // namespace quellmark::kestrova
