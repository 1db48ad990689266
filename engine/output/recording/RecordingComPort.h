#pragma once

#include "engine/output/ComPort.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <functional>

namespace quellmark::kestrova {

// A transmit port for tests and benchmarks: records every open, close, write and modem
// line change with the clock's time, and drains its output count at the configured
// data rate as the clock moves, so a manual clock drives it.
class RecordingComPort : public ComPort
{
    Q_OBJECT

public:
    struct Event
    {
        enum class Kind { Open, Close, Write, RequestToSend, DataTerminalReady };
        Kind kind;
        QDateTime time;
        QByteArray bytes; // Write
        bool on = false;  // line changes
    };

    using ComPort::ComPort;

    QList<Event> events;
    QSet<int> missingPorts;   // port numbers whose device does not exist
    bool failWrites = false;  // every write fails as on a broken device
    // The last bytes on their way sit in the adapter's own buffer, which the output count
    // does not show, as a UART's or USB adapter's buffer holds them.
    int adapterBuffer = 0;
    // A line that runs this many times its configured rate, as a pseudo-terminal, which
    // has no rate at all, seems to.
    int lineSpeedFactor = 1;
    // What a blocking wait of the port does: a test moves its manual clock on.
    std::function<void(int milliseconds)> blockingWait;

    QByteArray writtenBytes() const;
    QList<QByteArray> writes() const;
    PortConfiguration configuration() const { return m_configuration; }
    // When the last byte written has left the line.
    QDateTime lineIdleAt() const;

    // As a device unplugged while open: the port closes and reports its loss.
    void loseDevice();

protected:
    void openPort(const PortConfiguration &configuration, bool requestToSend, bool dataTerminalReady) override;
    void closePort() override;
    bool portIsOpen() const override { return m_open; }
    void queueBytes(const QByteArray &bytes) override;
    qint64 pendingBytes() const override;
    void applyLine(ModemLine line, bool on) override;
    void sleepFor(int milliseconds) override;

private:
    void record(Event::Kind kind, const QByteArray &bytes = {}, bool on = false);
    // The clock's time in thousandths of half a bit at the configured rate, so that draining
    // is exact integer arithmetic.
    qint64 nowTicks() const;

    PortConfiguration m_configuration;
    bool m_open = false;
    qint64 m_characterTicks = 1;
    qint64 m_emptyAtTicks = 0; // when the output queue runs empty
};

} // namespace quellmark::kestrova
