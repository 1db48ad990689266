#include "ComPort.h"

#include "OutputErrors.h"
#include "RunTimeError.h"
#include "SystemErrors.h"

#include <utility>

namespace {

const QString SourceName = QStringLiteral("ComPort");

} // namespace

void ComPort::open(const PortConfiguration &configuration)
{
    openPort(configuration, m_requestToSend, m_dataTerminalReady);
    m_outBufferSize = configuration.outBufferSize;
    m_line = configuration.line;
    m_recent.clear();
    m_recentBytes = 0;
}

bool ComPort::finishSending()
{
    if (portIsOpen() && m_line.baudRate > 0) {
        const double lineMs = double(pendingBytes()) * m_line.bitsPerCharacter() * 1000.0 / m_line.baudRate;
        drainPort(int(lineMs) + 1000);
    }
    return m_unsent.isEmpty() && outBufferCount() == 0;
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
