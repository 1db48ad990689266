/*
 * Keeps a parsed port configuration in step with the engine's five port settings, parsing them
 * again whenever one of them changes. Each parse stores either the configuration or the
 * RunTimeError it raised, along with whether every field is non-empty. configuration() returns the
 * one or rethrows the other, so a bad setting surfaces only when a caller asks for it.
 */
#include "PortSettingsView.h"

#include "EngineSettings.h"
#include "OutputErrors.h"
#include "TextValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QList<QString> &portFields()
{
    static const QList<QString> names = {Setting::ComPort, Setting::ComBaud, Setting::ComParity, Setting::ComData,
                                         Setting::ComStopBit};
    return names;
}

qint16 portNumberOf(const QString &caption)
{
    // The leading number is rounded, so 2.6 becomes port 3. Anything below 1 or above the qint16
    // maximum throws the invalid-port error.
    const double value = std::round(TextValues::leadingNumber(caption));
    if (value < 1 || value > std::numeric_limits<qint16>::max())
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    return qint16(value);
}

} // namespace

PortSettingsView::PortSettingsView(const EngineSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    refresh();
    // Only changes to the port fields trigger a parse. Other settings leave the stored result as
    // it is.
    connect(&m_settings, &EngineSettings::textChanged, this, [this](const QString &name) {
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
    // The completeness flag only checks that no field is empty. It is set apart from whether the
    // parse succeeds.
    m_complete = std::none_of(portFields().cbegin(), portFields().cend(),
                              [this](const QString &name) { return m_settings.text(name).isEmpty(); });
    // Both results are cleared first, so a result from an earlier parse never outlives a later
    // failed one.
    m_configuration.reset();
    m_error.reset();
    try {
        PortConfiguration configuration;
        configuration.portNumber = portNumberOf(m_settings.text(Setting::ComPort));
        QStringList line;
        for (const QString &name : {Setting::ComBaud, Setting::ComParity, Setting::ComData, Setting::ComStopBit})
            line.append(m_settings.text(name).trimmed());
        configuration.line = LineSettings::fromFields(line);
        m_configuration = configuration;
    } catch (const RunTimeError &error) {
        m_error = error;
    }
}
