/*
 * Opens the receiver's line read-only and passes each arrival on as received bytes. A failed open
 * or a lost line goes through fail(), which closes the port, records the trouble and schedules a
 * retry on the program clock. Each failing retry schedules the next, until one opens or close() is
 * called.
 */
#include "ingest/drumlake/ReceivePort.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"

namespace quellmark::drumlake {

namespace {

const QString Source = QStringLiteral("ComPort");

} // namespace

ReceivePort::ReceivePort(int portNumber, QString device, qint32 baud, QObject *parent)
    : QObject(parent)
    , m_portNumber(portNumber)
    , m_device(std::move(device))
    , m_baud(baud)
{
    // Each readyRead hands on everything buffered, so chunks need not line up with packets.
    connect(&m_serial, &QSerialPort::readyRead, this, [this] { emit received(m_serial.readAll()); });
    // Queued, so that the port is closed outside the serial port's own notification.
    connect(&m_serial, &QSerialPort::errorOccurred, this, &ReceivePort::handleError, Qt::QueuedConnection);
}

void ReceivePort::open()
{
    m_closed = false;
    if (tryOpen())
        WriteLog(Source, portText() + QStringLiteral(" opened for receive at %1 baud.").arg(m_baud));
}

void ReceivePort::close()
{
    m_closed = true;
    m_serial.close();
}

bool ReceivePort::tryOpen()
{
    // This refusal schedules no retry, since only fail() calls retryLater.
    if (m_portNumber < 1 || m_device.isEmpty()) {
        m_trouble = QStringLiteral("Com Port # %1 is no serial port").arg(m_portNumber);
        WriteLog(Source, m_trouble + u'.');
        emit stateChanged();
        return false;
    }
    m_serial.setPortName(m_device);
    m_serial.setBaudRate(m_baud);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Unable to open "), m_serial.errorString());
        return false;
    }
    m_trouble.clear();
    emit stateChanged();
    return true;
}

// Logged once; the attempts that follow are silent until one succeeds.
void ReceivePort::fail(const QString &what, const QString &why)
{
    m_serial.close();
    // Once the error is cleared, a still-queued error signal for this failure finds no matching
    // error and does nothing.
    m_serial.clearError();
    m_trouble = why;
    if (!m_retrying)
        WriteLog(Source, what + portText() + QStringLiteral(": ") + why
                             + QStringLiteral("; trying again every %1 seconds.").arg(RetryMs / 1000));
    m_retrying = true;
    emit stateChanged();
    retryLater();
}

void ReceivePort::retryLater()
{
    Clock::current().callAfter(RetryMs, this, [this] {
        // A close() in between, or a port already open, ends the chain. A failed tryOpen has
        // already scheduled the next attempt through fail().
        if (m_closed || m_serial.isOpen() || !tryOpen())
            return;
        m_retrying = false;
        WriteLog(Source, portText() + QStringLiteral(" opened again for receive."));
    });
}

void ReceivePort::handleError(QSerialPort::SerialPortError error)
{
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    // Only resource and read errors on an open port count as a lost line. The error must also
    // still be the port's current one, because the signal arrives queued.
    if (!lost || !m_serial.isOpen() || m_serial.error() != error)
        return;
    fail(QStringLiteral("Lost "), m_serial.errorString());
}

QString ReceivePort::portText() const
{
    return QStringLiteral("Com Port # %1 (%2)").arg(m_portNumber).arg(m_device);
}

} // namespace quellmark::drumlake
