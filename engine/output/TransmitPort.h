#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quellmark { class LabelBoard; }
namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

class ComPort;
class EngineSettings;
class Transmitter;

// The engine's use of its transmit port: opening it with the settings dialog's five
// port parameters, keying the transmitter, and knowing whether it is open for the main
// timer. The main timer is switched off while the port is reconfigured.
class TransmitPort : public QObject
{
    Q_OBJECT

public:
    using TimerSwitch = std::function<void(bool enabled)>;

    TransmitPort(Transmitter &transmitter, const EngineSettings &settings, LabelBoard &mainLabels,
                 TimerSwitch mainTimer, QObject *parent = nullptr);

    // (Re)opens the port and keys the transmitter; shows the outcome on the main window
    // and the settings dialog. The port counts as open, and the main timer runs again,
    // once the key-up delay has passed; the event loop runs in the meantime.
    void OpenComPort();

    // What keeps the port from transmitting, for the status line and page ("Serial port
    // /dev/ttyUSB0 cannot be opened: ..., retrying"); empty while it transmits or keys up.
    QString trouble() const;

    // True while the port opened by the last OpenComPort call is in use.
    bool ComPortOpen() const { return m_comPortOpen; }
    // True from the loss of an open port, or a failed open of a valid configuration, until
    // it is open and keyed again: it is tried again every ReopenIntervalMs, and the station
    // takes files in meanwhile but sends none.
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
    void failOpen(const QString &portCaption, const RunTimeError &error);
    bool configurationValid() const;
    // The device the port's number names, or the port's caption when it names none.
    QString deviceText() const;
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

    Transmitter &m_transmitter;
    ComPort &m_port;
    const EngineSettings &m_settings;
    LabelBoard &m_mainLabels;
    TimerSwitch m_mainTimer;
    QString m_portMessage;
    bool m_comPortOpen = false;
    bool m_keyingUp = false;
    bool m_reopening = false;
    // The reopening follows a failed open rather than a loss: its success is a first open.
    bool m_openFailed = false;
    QString m_device;
    QString m_failure; // why the port is not open, from the latest failed attempt
    // Tells the key-up or reopening of the latest open from one that a later open or close
    // overtook.
    quint64 m_openings = 0;
};

} // namespace quellmark::kestrova
