/*
 * Simulates a transmit port in integer ticks: each write pushes later the moment the queue runs
 * empty, and the pending count and idle time are read back from that moment against the clock.
 */
#include "engine/output/recording/RecordingComPort.h"

#include "common/Clock.h"
#include "engine/config/OutputErrors.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <algorithm>
#include <cmath>

namespace quellmark::kestrova {

QByteArray RecordingComPort::writtenBytes() const
{
    return writes().join();
}

QList<QByteArray> RecordingComPort::writes() const
{
    QList<QByteArray> result;
    for (const Event &event : events) {
        if (event.kind == Event::Kind::Write)
            result.append(event.bytes);
    }
    return result;
}

void RecordingComPort::loseDevice()
{
    portFailed(SystemErrors::DeviceIo, QStringLiteral("Input/output error"));
}

void RecordingComPort::openPort(const PortConfiguration &configuration, bool requestToSend, bool dataTerminalReady)
{
    if (configuration.portNumber < 1)
        throw RunTimeError(OutputErrors::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    if (missingPorts.contains(configuration.portNumber))
        throw RunTimeError(SystemErrors::FileNotFound, QStringLiteral("No such file or directory"));
    m_configuration = configuration;
    // Half bits make 1.5 stop bits whole: 11 bits a character gives 22000 ticks, which at 1200
    // baud (2400 ticks a millisecond) is about 9.17 ms.
    m_characterTicks = std::llround(2 * configuration.line.bitsPerCharacter()) * 1000;
    m_emptyAtTicks = nowTicks();
    m_open = true;
    record(Event::Kind::Open);
    record(Event::Kind::DataTerminalReady, {}, dataTerminalReady);
    record(Event::Kind::RequestToSend, {}, requestToSend);
}

void RecordingComPort::closePort()
{
    m_open = false;
    record(Event::Kind::Close);
}

void RecordingComPort::queueBytes(const QByteArray &bytes)
{
    if (failWrites)
        throw RunTimeError(SystemErrors::DeviceIo, QStringLiteral("Input/output error"));
    // Bytes queue behind what is still waiting, or start now if the queue has already run empty; a
    // faster line shortens their time on it.
    m_emptyAtTicks = std::max(m_emptyAtTicks, nowTicks()) + bytes.size() * m_characterTicks / lineSpeedFactor;
    record(Event::Kind::Write, bytes);
}

qint64 RecordingComPort::pendingBytes() const
{
    const qint64 remaining = m_emptyAtTicks - nowTicks();
    // Rounded up to whole characters, so a character partly sent still counts: 1116 bytes at 1200
    // baud, 1000 ms later, leave 22152000 ticks, or 1006.9 characters, shown as 1007.
    const qint64 onTheirWay = remaining > 0 ? (remaining + m_characterTicks - 1) / m_characterTicks : 0;
    // The adapter's share is hidden from the count, which never goes below zero.
    return std::max<qint64>(0, onTheirWay - adapterBuffer);
}

QDateTime RecordingComPort::lineIdleAt() const
{
    const qint64 ticksPerMs = 2 * qint64(m_configuration.line.baudRate);
    // Rounded up to the next millisecond; unlike the count, this includes what the adapter buffer
    // holds.
    return QDateTime::fromMSecsSinceEpoch((m_emptyAtTicks + ticksPerMs - 1) / ticksPerMs);
}

void RecordingComPort::sleepFor(int milliseconds)
{
    // Without a handler the wait returns at once and the clock stays where it is.
    if (blockingWait)
        blockingWait(milliseconds);
}

void RecordingComPort::applyLine(ModemLine line, bool on)
{
    record(line == ModemLine::RequestToSend ? Event::Kind::RequestToSend : Event::Kind::DataTerminalReady, {}, on);
}

void RecordingComPort::record(Event::Kind kind, const QByteArray &bytes, bool on)
{
    events.append({kind, Clock::current().now(), bytes, on});
}

qint64 RecordingComPort::nowTicks() const
{
    return Clock::current().now().toMSecsSinceEpoch() * 2 * m_configuration.line.baudRate;
}

} // namespace quellmark::kestrova
