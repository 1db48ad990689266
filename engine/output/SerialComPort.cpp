/*
 * Drives a real serial device through QSerialPort for the base port class. Opening sets the device
 * name, rate, framing and no flow control, opens the device write-only, then checks for modem-line
 * support before setting DTR and RTS. If the modem-status ioctl fails with ENOTTY or EINVAL, the
 * lines are marked emulated, and later line changes skip the device. The pending count adds Qt's
 * buffer to the driver's queue, and draining waits on each in turn. Errors the device raises on
 * its own arrive queued and become a loss reported through the base class.
 */
#include "engine/output/SerialComPort.h"

#include "common/ActivityLog.h"
#include "engine/config/OutputErrors.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "common/SerialDevice.h"
#include "common/SystemErrors.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>

namespace quellmark::kestrova {

namespace {

const QString SourceName = QStringLiteral("ComPort");

// Any letter other than E, O, M or S, including N, gives no parity.
QSerialPort::Parity parityOf(char letter)
{
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

// Two, and any value outside the enum, falls through to TwoStop after the switch.
QSerialPort::StopBits stopBitsOf(LineSettings::StopBits stopBits)
{
    switch (stopBits) {
    case LineSettings::StopBits::One:
        return QSerialPort::OneStop;
    case LineSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case LineSettings::StopBits::Two:
        break;
    }
    return QSerialPort::TwoStop;
}

// Only a missing device and a refused permission keep their own numbers. Every other Qt error
// becomes a generic device I/O error.
int errorNumberOf(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SystemErrors::FileNotFound;
    case QSerialPort::PermissionError:
        return SystemErrors::PermissionDenied;
    default:
        return SystemErrors::DeviceIo;
    }
}

} // namespace

SerialComPort::SerialComPort(QObject *parent)
    : ComPort(parent)
{
    // Queued, so that the port is closed outside the serial port's own notification.
    connect(&m_serial, &QSerialPort::errorOccurred, this, &SerialComPort::handleError, Qt::QueuedConnection);
}

// The number is checked before the store is read, so a port number of 0 or less never reaches the
// lookup.
QString SerialComPort::deviceForPort(int portNumber)
{
    if (portNumber < 1)
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"), SourceName);
    RegistryStore store;
    return serialDeviceForPort(store, portNumber);
}

void SerialComPort::openPort(const PortConfiguration &configuration, bool requestToSend, bool dataTerminalReady)
{
    configure(configuration);
    // If opening fails, Qt's error is mapped to a system number. The device never opened, so there
    // is nothing to close.
    if (!m_serial.open(QIODevice::WriteOnly))
        throw RunTimeError(errorNumberOf(m_serial.error()), m_serial.errorString(), SourceName);
    checkModemLines();
    // DTR is set before RTS. If either fails, failOpen closes the device, so no half-opened port
    // is left behind.
    if (!m_linesEmulated
        && (!m_serial.setDataTerminalReady(dataTerminalReady) || !m_serial.setRequestToSend(requestToSend)))
        failOpen(SystemErrors::DeviceIo, m_serial.errorString());
}

void SerialComPort::configure(const PortConfiguration &configuration)
{
    m_serial.setPortName(deviceForPort(configuration.portNumber));
    m_serial.setBaudRate(configuration.line.baudRate);
    m_serial.setDataBits(QSerialPort::DataBits(configuration.line.dataBits));
    m_serial.setParity(parityOf(configuration.line.parity));
    m_serial.setStopBits(stopBitsOf(configuration.line.stopBits));
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
}

// A pseudo-terminal has no modem control lines; any other refusal means the device is
// not usable.
void SerialComPort::checkModemLines()
{
    int status = 0;
    m_linesEmulated = false;
    // TIOCMGET succeeds only on a device with modem control lines. Success leaves the lines real.
    if (::ioctl(m_serial.handle(), TIOCMGET, &status) == 0)
        return;
    const int error = errno;
    // Any errno other than ENOTTY or EINVAL fails the open and closes the device.
    if (error != ENOTTY && error != EINVAL)
        failOpen(SystemErrors::numberForErrno(error), SystemErrors::textForErrno(error));
    m_linesEmulated = true;
    // The note is logged once per device name, so repeated reopening of the same device adds no
    // lines. A different device logs again.
    if (m_emulationLoggedFor == m_serial.portName())
        return;
    m_emulationLoggedFor = m_serial.portName();
    WriteLog(SourceName, m_serial.portName()
                             + QStringLiteral(" has no modem control lines; request-to-send and "
                                              "data-terminal-ready are kept by the program."));
}

void SerialComPort::failOpen(int number, const QString &description)
{
    closePort();
    throw RunTimeError(number, description, SourceName);
}

// The driver's output queue is flushed before closing, so unsent bytes are dropped instead of
// waited for. The error is then cleared, so a stale error cannot match the check in handleError.
void SerialComPort::closePort()
{
    ::tcflush(m_serial.handle(), TCOFLUSH);
    m_serial.close();
    m_serial.clearError();
}

void SerialComPort::queueBytes(const QByteArray &bytes)
{
    // Any short write throws a device I/O error.
    if (m_serial.write(bytes) != bytes.size())
        throw RunTimeError(SystemErrors::DeviceIo, m_serial.errorString(), SourceName);
}

qint64 SerialComPort::pendingBytes() const
{
    int driverQueue = 0;
    // If TIOCOUTQ fails, the driver queue counts as empty and only Qt's buffer is counted.
    if (::ioctl(m_serial.handle(), TIOCOUTQ, &driverQueue) != 0)
        driverQueue = 0;
    return m_serial.bytesToWrite() + driverQueue;
}

// Qt hands its buffer to the driver, then the driver's queue empties onto the line.
void SerialComPort::drainPort(int timeoutMs)
{
    // Both stages share one deadline, so the total wait stays within timeoutMs. With 500 ms given
    // and 300 spent emptying Qt's buffer, 200 ms are left for the driver queue.
    QDeadlineTimer deadline(timeoutMs);
    while (m_serial.bytesToWrite() > 0 && !deadline.hasExpired()) {
        // A false return, from a timeout or an error, ends the drain at once.
        if (!m_serial.waitForBytesWritten(int(deadline.remainingTime())))
            return;
    }
    // The driver queue is polled every millisecond until it is empty or the deadline passes.
    while (pendingBytes() > 0 && !deadline.hasExpired())
        QThread::msleep(1);
}

void SerialComPort::applyLine(ModemLine line, bool on)
{
    // With emulated lines nothing reaches the device, and the base class keeps the state.
    if (m_linesEmulated)
        return;
    const bool applied = line == ModemLine::RequestToSend ? m_serial.setRequestToSend(on)
                                                          : m_serial.setDataTerminalReady(on);
    if (!applied)
        throw RunTimeError(SystemErrors::DeviceIo, m_serial.errorString(), SourceName);
}

void SerialComPort::handleError(QSerialPort::SerialPortError error)
{
    // Only resource and write errors count as the device failing. The handler also does nothing
    // once the port is closed, or when the device's current error no longer matches the queued
    // one.
    const bool failedOnItsOwn = error == QSerialPort::ResourceError || error == QSerialPort::WriteError;
    if (!failedOnItsOwn || !m_serial.isOpen() || m_serial.error() != error)
        return;
    portFailed(SystemErrors::DeviceIo, m_serial.portName() + QStringLiteral(": ") + m_serial.errorString());
}

} // namespace quellmark::kestrova
