#pragma once

#include "engine/config/PortSettings.h"

namespace quellmark::kestrova {

class ComPort;

// The transmitter, keyed through the transmit port's two modem lines. Every change of its
// key goes through here: the opening of the port, the transmit pause, the station
// identification and the shutdown. Failures throw RunTimeError for the caller's handler.
class Transmitter
{
public:
    explicit Transmitter(ComPort &port);

    ComPort &port() const { return m_port; }
    // Keyed while request-to-send is on. The state outlives a closed port and applies
    // when it opens again.
    bool isKeyed() const;

    // Closes the port, opens it afresh with both lines off, then keys: terminal-ready
    // first. Settings that name no valid port leave it closed; a port that cannot be keyed
    // is closed again.
    void openKeyed(const PortSettings &settings);
    // Both lines, request-to-send first: the Morse keying and the return to data.
    void key();
    void unkey();
    // The transmit pause drops request-to-send alone; terminal-ready stays on.
    void pause();
    void resume();
    // Shutdown: unkeyed as far as the device still takes line changes, then closed.
    void shutDown();

private:
    void setLines(bool on);

    ComPort &m_port;
};

} // namespace quellmark::kestrova
