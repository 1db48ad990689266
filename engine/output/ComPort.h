#pragma once

#include "engine/config/PortConfiguration.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>

namespace quellmark::kestrova {

// The engine's serial transmit port: queued writes that never wait for the line, the
// count of bytes not yet sent, and the two modem lines that key the transmitter.
// Failures throw RunTimeError for the caller's handler. The line states persist while
// the port is closed and are applied when it opens, as the serial control does.
class ComPort : public QObject
{
    Q_OBJECT

public:
    enum class ModemLine { RequestToSend, DataTerminalReady };

    using QObject::QObject;

    void open(const PortConfiguration &configuration);
    // The device port number portNumber names, for the operator's messages.
    virtual QString deviceName(int portNumber) const { return QStringLiteral("COM%1").arg(portNumber); }
    void close();
    bool isOpen() const { return portIsOpen(); }

    // Rejects the whole write when the output buffer cannot take it, so that no packet
    // leaves cut short.
    void write(const QByteArray &bytes);
    qint64 outBufferCount() const { return isOpen() ? pendingBytes() : 0; }

    // The writes that had not wholly left when the port was lost are kept: they go out
    // again, whole and oldest first, once the port is back, so the line misses none.
    void resendUnsent();
    void forgetUnsent() { m_unsent.clear(); }

    // Before a clean close: waits, at most as long as the waiting bytes need at the line
    // rate and a second more, until they have left and the line is idle. True when nothing
    // is left unsent.
    bool finishSending();

    // The transmitter may be unkeyed once the line is idle: nothing waits in the port's
    // buffers, and the bytes handed over have had their time on the line, for the UART's
    // or the USB adapter's own buffer, which no count shows, may still hold the last of
    // them. A closed port is idle.
    bool lineIdle() const { return msUntilLineIdle() == 0; }
    qint64 msUntilLineIdle() const;

    void setRequestToSend(bool on) { setLine(ModemLine::RequestToSend, on); }
    bool requestToSend() const { return m_requestToSend; }
    void setDataTerminalReady(bool on) { setLine(ModemLine::DataTerminalReady, on); }
    bool dataTerminalReady() const { return m_dataTerminalReady; }

signals:
    // The open port failed on its own (a device unplugged); it has been closed.
    void lost(int number, const QString &description);

protected:
    // Opens with the line states given; throws when the port cannot be opened.
    virtual void openPort(const PortConfiguration &configuration, bool requestToSend, bool dataTerminalReady) = 0;
    // Discards what has not been sent, so closing never waits for the line.
    virtual void closePort() = 0;
    virtual bool portIsOpen() const = 0;
    virtual void queueBytes(const QByteArray &bytes) = 0;
    virtual qint64 pendingBytes() const = 0;
    virtual void applyLine(ModemLine line, bool on) = 0;
    // Waits up to timeoutMs for the waiting bytes to leave; a port that cannot wait
    // returns at once.
    virtual void drainPort(int timeoutMs) { Q_UNUSED(timeoutMs) }
    // Blocks the thread; only the shutdown waits this way.
    virtual void sleepFor(int milliseconds);

    // The open port failed on its own: keeps what had not left, closes, reports the loss.
    void portFailed(int number, const QString &description);

private:
    void setLine(ModemLine line, bool on);
    // The time bytes take on the line, counted at a rate a little below the nominal one,
    // as an adapter's clock may run slow.
    qint64 lineTimeMs(qint64 bytes) const;

    int m_outBufferSize = PortConfiguration::DefaultOutBufferSize;
    LineSettings m_line;
    // The latest writes, as many as the output buffer can still hold bytes of.
    QList<QByteArray> m_recent;
    qint64 m_recentBytes = 0;
    QList<QByteArray> m_unsent;
    // When the last byte handed over leaves the line, as far as the line rate tells.
    QDateTime m_lineBusyUntil;
    bool m_requestToSend = false;
    bool m_dataTerminalReady = false;
};

} // namespace quellmark::kestrova
