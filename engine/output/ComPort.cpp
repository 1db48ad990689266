#include "ComPort.h"

#include "OutputErrors.h"
#include "RunTimeError.h"
#include "SystemErrors.h"

namespace {

const QString SourceName = QStringLiteral("ComPort");

} // namespace

void ComPort::open(const PortConfiguration &configuration)
{
    openPort(configuration, m_requestToSend, m_dataTerminalReady);
    m_outBufferSize = configuration.outBufferSize;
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
}

void ComPort::setLine(ModemLine line, bool on)
{
    if (portIsOpen())
        applyLine(line, on);
    (line == ModemLine::RequestToSend ? m_requestToSend : m_dataTerminalReady) = on;
}
