#pragma once

#include "engine/output/ComPort.h"

#include <QSerialPort>

namespace quellmark::kestrova {

// The transmit port on a serial device. Port n is the device named by the store value
// COM<n> in the family's Ports key (by default /dev/ttyS<n-1>). A device without modem
// control lines, such as a pseudo-terminal, still carries data; its line states are
// then kept here.
class SerialComPort : public ComPort
{
    Q_OBJECT

public:
    explicit SerialComPort(QObject *parent = nullptr);

    // Throws RunTimeError for a port number below 1 or an unreadable store.
    static QString deviceForPort(int portNumber);

    bool linesEmulated() const { return m_linesEmulated; }
    QString deviceName(int portNumber) const override { return deviceForPort(portNumber); }

protected:
    void openPort(const PortConfiguration &configuration, bool requestToSend, bool dataTerminalReady) override;
    void closePort() override;
    bool portIsOpen() const override { return m_serial.isOpen(); }
    void queueBytes(const QByteArray &bytes) override;
    qint64 pendingBytes() const override;
    void applyLine(ModemLine line, bool on) override;
    void drainPort(int timeoutMs) override;

private:
    void configure(const PortConfiguration &configuration);
    void checkModemLines();
    [[noreturn]] void failOpen(int number, const QString &description);
    void handleError(QSerialPort::SerialPortError error);

    QSerialPort m_serial;
    bool m_linesEmulated = false;
    QString m_emulationLoggedFor; // the device whose missing lines were last logged
};

} // namespace quellmark::kestrova
