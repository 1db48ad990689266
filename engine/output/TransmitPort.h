#pragma once

#include "PortSettingsView.h"

#include <QObject>
#include <QString>

#include <functional>

class ComPort;
class EngineSettings;
class LabelBoard;

// The engine's use of its transmit port: opening it with the settings dialog's five
// port parameters, keying the transmitter, and knowing whether it is open for the main
// timer. The main timer is switched off while the port is reconfigured.
class TransmitPort : public QObject
{
    Q_OBJECT

public:
    using TimerSwitch = std::function<void(bool enabled)>;

    TransmitPort(ComPort &port, EngineSettings &settings, LabelBoard &mainLabels, TimerSwitch mainTimer,
                 QObject *parent = nullptr);

    // (Re)opens the port, keys the transmitter and waits the key-up delay; shows the
    // outcome on the main window and the settings dialog.
    void OpenComPort();

    // True while the port opened by the last OpenComPort call is in use.
    bool ComPortOpen() const { return m_comPortOpen; }

    ComPort &port() const { return m_port; }

    // Shutdown: transmitter unkeyed, terminal-ready off, port closed.
    void closePort();

private:
    void openAndKey();
    void portLost(int number, const QString &description);

    ComPort &m_port;
    EngineSettings &m_settings;
    PortSettingsView m_portSettings{m_settings};
    LabelBoard &m_mainLabels;
    TimerSwitch m_mainTimer;
    bool m_comPortOpen = false;
};
