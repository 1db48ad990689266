#include "engine/output/ComPort.h"

#include "common/Clock.h"
#include "engine/config/OutputErrors.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quellmark::kestrova {

namespace {

const QString SourceName = QStringLiteral("ComPort");

// An adapter's clock may run this much slow.
constexpr double SlowLineFactor = 1.03;
// A USB adapter takes its data in frames and may start sending a little late.
constexpr qint64 AdapterLatencyMs = 50;
// The most a UART or USB adapter holds in a buffer of its own, which no count shows.
constexpr qint64 HiddenBufferBytes = 4096;

} // namespace

void ComPort::open(const PortConfiguration &configuration)
{
    openPort(configuration, m_requestToSend, m_dataTerminalReady);
    m_outBufferSize = configuration.outBufferSize;
    m_line = configuration.line;
    m_recent.clear();
    m_recentBytes = 0;
    m_lineBusyUntil = QDateTime();
}

bool ComPort::finishSending()
{
    if (portIsOpen() && m_line.baudRate > 0) {
        const qint64 boundMs = lineTimeMs(pendingBytes()) + 1000;
        drainPort(int(boundMs));
        sleepFor(int(std::min(msUntilLineIdle(), boundMs)));
    }
    return m_unsent.isEmpty() && outBufferCount() == 0;
}

qint64 ComPort::msUntilLineIdle() const
{
    if (!portIsOpen())
        return 0;
    qint64 lastByteLeaves =
        m_lineBusyUntil.isValid() ? Clock::current().now().msecsTo(m_lineBusyUntil) : -AdapterLatencyMs;
    if (const qint64 waiting = pendingBytes(); waiting > 0)
        lastByteLeaves = std::max(lastByteLeaves, lineTimeMs(waiting));
    return std::max<qint64>(0, lastByteLeaves + AdapterLatencyMs);
}

void ComPort::sleepFor(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(milliseconds);
}

qint64 ComPort::lineTimeMs(qint64 bytes) const
{
    if (m_line.baudRate <= 0)
        return 0;
    return qint64(std::ceil(double(bytes) * m_line.bitsPerCharacter() * 1000.0 * SlowLineFactor / m_line.baudRate));
}

void ComPort::close()
{
    if (portIsOpen())
        closePort();
}

void ComPort::write(const QByteArray &bytes)
{
    if (!portIsOpen())
        throw RunTimeError(OutputErrors::PortNotOpen, QStringLiteral("Operation valid only when the port is open"),
                           SourceName);
    if (pendingBytes() + bytes.size() > m_outBufferSize)
        throw RunTimeError(SystemErrors::DeviceIo, QStringLiteral("Output buffer full"), SourceName);
    queueBytes(bytes);
    // The line sends what it held before these bytes; the count of what waits corrects the
    // estimate where the line ran at a rate other than its nominal one: slower, when more
    // waits than the estimate says, and faster (a pseudo-terminal has no rate at all), when
    // more has gone than an adapter's own buffer could hide.
    const QDateTime now = Clock::current().now();
    const QDateTime lineFree = m_lineBusyUntil.isValid() ? std::max(m_lineBusyUntil, now) : now;
    const qint64 waiting = pendingBytes();
    m_lineBusyUntil = std::clamp(lineFree.addMSecs(lineTimeMs(bytes.size())), now.addMSecs(lineTimeMs(waiting)),
                                 now.addMSecs(lineTimeMs(waiting + HiddenBufferBytes)));
    m_recent.append(bytes);
    m_recentBytes += bytes.size();
    while (m_recentBytes - m_recent.first().size() >= m_outBufferSize) {
        m_recentBytes -= m_recent.first().size();
        m_recent.removeFirst();
    }
}

void ComPort::resendUnsent()
{
    const QList<QByteArray> unsent = std::exchange(m_unsent, {});
    for (const QByteArray &bytes : unsent)
        write(bytes);
}

void ComPort::portFailed(int number, const QString &description)
{
    // Every write that still had bytes waiting goes again whole, after those kept from an
    // earlier loss that have not gone yet. The latest write goes again even when the port
    // counted it as gone: a device that fails loses what it had taken and not yet sent, and
    // a block repeated at a receiver does no harm where a missing one loses the product.
    qsizetype first = m_recent.size();
    for (qint64 waiting = pendingBytes(); first > 0 && (waiting > 0 || first == m_recent.size());)
        waiting -= m_recent.at(--first).size();
    m_unsent += m_recent.mid(first);
    m_recent.clear();
    m_recentBytes = 0;
    closePort();
    emit lost(number, description);
}

void ComPort::setLine(ModemLine line, bool on)
{
    if (portIsOpen())
        applyLine(line, on);
    (line == ModemLine::RequestToSend ? m_requestToSend : m_dataTerminalReady) = on;
}

} // namespace quellmark::kestrova
