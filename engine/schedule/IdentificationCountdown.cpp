/*
 * Keeps the minutes left until the next station identification, as a number and as display text,
 * along with the time of the last identification. restart loads the configured interval,
 * minutePassed counts down by one, and identified records a time. Each of these emits changed so
 * that a view can refresh.
 */
#include "engine/schedule/IdentificationCountdown.h"

#include "common/wire/EmwinPacket.h"
#include "engine/config/EngineSettings.h"
#include "common/TextValues.h"

namespace quellmark::kestrova {

IdentificationCountdown::IdentificationCountdown(const EngineSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // A change to any other setting leaves the running count alone.
    connect(&m_settings, &EngineSettings::changed, this, [this](EngineValue value) {
        if (value == EngineValue::IdentificationInterval)
            restart();
    });
}

double IdentificationCountdown::interval() const
{
    return m_settings.config().CWIDTime;
}

bool IdentificationCountdown::isDue() const
{
    // An interval of zero or less turns identification off, so it is never due even while the
    // count sits at zero.
    return interval() > 0 && m_minutesLeft == 0;
}

QString IdentificationCountdown::lastIdentificationText() const
{
    return m_lastIdentification.isValid() ? EmwinPacket::fileDateText(m_lastIdentification) : QString();
}

void IdentificationCountdown::restart()
{
    const double minutes = interval();
    show(minutes, TextValues::decimalText(minutes));
}

void IdentificationCountdown::minutePassed()
{
    const double left = m_minutesLeft - 1;
    // Example: with an interval of 10, restart shows "10" and the next minute shows " 9". Once the
    // count would drop below zero it stays at 0, shown without the blank.
    if (left < 0)
        show(0, QStringLiteral("0"));
    else
        show(left, QStringLiteral(" ") + TextValues::decimalText(left));
}

void IdentificationCountdown::identified(const QDateTime &at)
{
    m_lastIdentification = at;
    emit changed();
}

void IdentificationCountdown::show(double minutes, const QString &text)
{
    m_minutesLeft = minutes;
    m_minutesText = text;
    emit changed();
}

} // namespace quellmark::kestrova
