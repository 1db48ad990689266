#pragma once

#include "PortSettingsView.h"

#include <QObject>
#include <QString>

#include <functional>

class ComPort;
class EngineSetupForm;
class LabelBoard;

// The engine's use of its transmit port: opening it with the settings dialog's five
// port parameters, keying the transmitter, and knowing whether it is open for the main
// timer. The main timer is switched off while the port is reconfigured.
class TransmitPort : public QObject
{
    Q_OBJECT

public:
    using TimerSwitch = std::function<void(bool enabled)>;

    TransmitPort(ComPort &port, const EngineSetupForm &settings, LabelBoard &mainLabels, TimerSwitch mainTimer,
                 QObject *parent = nullptr);

    // (Re)opens the port and keys the transmitter; shows the outcome on the main window
    // and the settings dialog. The port counts as open, and the main timer runs again,
    // once the key-up delay has passed; the event loop runs in the meantime.
    void OpenComPort();

    // True while the port opened by the last OpenComPort call is in use.
    bool ComPortOpen() const { return m_comPortOpen; }
    // True from the loss of an open port until it is open and keyed again: it is tried
    // again every ReopenIntervalMs, and the station takes files in meanwhile but sends none.
    bool isReopening() const { return m_reopening; }
    static constexpr int ReopenIntervalMs = 2000;
    // True from a successful open until the key-up delay has passed.
    bool isKeyingUp() const { return m_keyingUp; }

    ComPort &port() const { return m_port; }
    // The outcome of the latest open, as the settings dialog's Port tab shows it; empty
    // before the first.
    QString portMessage() const { return m_portMessage; }

    // Shutdown: transmitter unkeyed, terminal-ready off, port closed.
    void closePort();

signals:
    // The key-up delay after an open has passed and the main timer runs again.
    void keyedUp();
    void portMessageChanged(const QString &message);

private:
    void openAndKey();
    // Runs then() once the key-up delay after the latest open has passed.
    void afterKeyUpDelay(std::function<void()> then);
    void finishKeyUp(const QString &portCaption);
    void forgetKeyUp();
    void portLost(int number, const QString &description);
    void reopenLater();
    void tryReopen();
    void finishReopen();
    void setPortMessage(const QString &message);

    ComPort &m_port;
    const EngineSetupForm &m_settings;
    PortSettingsView m_portSettings{m_settings};
    LabelBoard &m_mainLabels;
    TimerSwitch m_mainTimer;
    QString m_portMessage;
    bool m_comPortOpen = false;
    bool m_keyingUp = false;
    bool m_reopening = false;
    // Tells the key-up or reopening of the latest open from one that a later open or close
    // overtook.
    quint64 m_openings = 0;
};
