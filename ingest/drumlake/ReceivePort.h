#pragma once

#include <QObject>
#include <QSerialPort>

namespace quellmark::drumlake {

// The receiver's serial line, read as bytes arrive: 8 data bits, no parity, one stop bit.
// A device that is missing, refused or lost is tried again every two seconds, with one log
// line when it fails and one when it is back.
class ReceivePort : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 2000;

    ReceivePort(int portNumber, QString device, qint32 baud, QObject *parent = nullptr);

    void open();
    void close();

    bool isOpen() const { return m_serial.isOpen(); }
    int portNumber() const { return m_portNumber; }
    QString device() const { return m_device; }
    qint32 baud() const { return m_baud; }
    // Why the line is not open, empty while it is.
    QString trouble() const { return m_trouble; }
    // The line failed and is tried again every RetryMs.
    bool retrying() const { return m_retrying; }

signals:
    void received(const QByteArray &bytes);
    void stateChanged();

private:
    bool tryOpen();
    void fail(const QString &what, const QString &why);
    void retryLater();
    void handleError(QSerialPort::SerialPortError error);
    QString portText() const;

    QSerialPort m_serial;
    int m_portNumber;
    QString m_device;
    qint32 m_baud;
    QString m_trouble;
    bool m_retrying = false;
    bool m_closed = true;
};

} // namespace quellmark::drumlake
