#include "TransmitPort.h"

#include "Clock.h"
#include "ComPort.h"
#include "EngineSettings.h"
#include "ErrorReport.h"
#include "LabelBoard.h"
#include "OutputErrors.h"
#include "RunTimeError.h"
#include "TextValues.h"

#include <cmath>
#include <limits>

namespace {

const QList<QString> &portParameters()
{
    static const QList<QString> names = {Setting::ComPort, Setting::ComBaud, Setting::ComParity, Setting::ComData,
                                         Setting::ComStopBit};
    return names;
}

qint16 portNumberOf(const QString &caption)
{
    const double value = std::round(TextValues::leadingNumber(caption));
    if (value < 1 || value > std::numeric_limits<qint16>::max())
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    return qint16(value);
}

} // namespace

TransmitPort::TransmitPort(ComPort &port, EngineSettings &settings, LabelBoard &mainLabels, TimerSwitch mainTimer,
                           QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_settings(settings)
    , m_mainLabels(mainLabels)
    , m_mainTimer(std::move(mainTimer))
{
    connect(&m_port, &ComPort::lost, this, &TransmitPort::portLost);
}

void TransmitPort::OpenComPort()
{
    m_comPortOpen = false;
    forgetKeyUp();
    m_mainTimer(false);
    for (const QString &name : portParameters()) {
        if (m_settings.text(name).isEmpty())
            return;
    }

    const QString portCaption = m_settings.text(Setting::ComPort);
    try {
        openAndKey();
    } catch (const RunTimeError &) {
        const QString message = QStringLiteral("Unable to open Com Port # ") + portCaption + u'.';
        m_mainLabels.setText(QStringLiteral("lblDataRate"), message);
        m_settings.setText(Setting::CommMessage, message);
        return;
    }
    m_keyingUp = true;
    const quint64 opening = m_openings;
    Clock::current().callAfter(std::max(0, int(std::lround(m_settings.number(Setting::TxDelay)))), this,
                               [this, opening, portCaption] {
                                   if (opening == m_openings)
                                       finishKeyUp(portCaption);
                               });
}

// A port lost during the delay stays closed, though the main timer runs again to show it.
void TransmitPort::finishKeyUp(const QString &portCaption)
{
    m_keyingUp = false;
    m_settings.setText(Setting::CommMessage,
                       QStringLiteral("Com Port # ") + portCaption + QStringLiteral(" opened for transmit."));
    m_comPortOpen = m_port.isOpen();
    m_mainTimer(true);
    emit keyedUp();
}

void TransmitPort::forgetKeyUp()
{
    ++m_openings;
    m_keyingUp = false;
}

void TransmitPort::openAndKey()
{
    m_port.close();
    PortConfiguration configuration;
    configuration.portNumber = portNumberOf(m_settings.text(Setting::ComPort));
    QStringList line;
    for (const QString &name : {Setting::ComBaud, Setting::ComParity, Setting::ComData, Setting::ComStopBit})
        line.append(m_settings.text(name).trimmed());
    configuration.line = LineSettings::parse(line.join(u','));
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.open(configuration);
    try {
        m_port.setDataTerminalReady(true);
        m_port.setRequestToSend(true);
    } catch (const RunTimeError &) {
        // A port that cannot key the transmitter is not held open.
        m_port.close();
        throw;
    }
}

void TransmitPort::closePort()
{
    m_comPortOpen = false;
    forgetKeyUp();
    try {
        m_port.setRequestToSend(false);
        m_port.setDataTerminalReady(false);
    } catch (const RunTimeError &) {
        // A device that no longer takes line changes is closed all the same.
    }
    m_port.close();
}

void TransmitPort::portLost(int number, const QString &description)
{
    m_comPortOpen = false;
    ReportError(RunTimeError(number, description, QStringLiteral("ComPort")), QStringLiteral("frmMain"),
                QStringLiteral("Comm1"), QStringLiteral(" Com Port # ") + m_settings.text(Setting::ComPort));
}
