#include "engine/output/Transmitter.h"

#include "common/RunTimeError.h"
#include "engine/output/ComPort.h"

namespace quellmark::kestrova {

Transmitter::Transmitter(ComPort &port)
    : m_port(port)
{
}

bool Transmitter::isKeyed() const
{
    return m_port.requestToSend();
}

void Transmitter::openKeyed(const PortSettings &settings)
{
    m_port.close();
    const PortConfiguration configuration = settings.configuration();
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.open(configuration);
    try {
        m_port.setDataTerminalReady(true);
        m_port.setRequestToSend(true);
    } catch (const RunTimeError &) {
        // A port that cannot key the transmitter is not held open.
        m_port.close();
        throw;
    }
}

void Transmitter::key()
{
    setLines(true);
}

void Transmitter::unkey()
{
    setLines(false);
}

void Transmitter::setLines(bool on)
{
    m_port.setRequestToSend(on);
    m_port.setDataTerminalReady(on);
}

void Transmitter::pause()
{
    m_port.setRequestToSend(false);
}

void Transmitter::resume()
{
    m_port.setRequestToSend(true);
}

void Transmitter::shutDown()
{
    try {
        unkey();
    } catch (const RunTimeError &) {
        // A device that no longer takes line changes is closed all the same.
    }
    m_port.close();
}

} // namespace quellmark::kestrova
