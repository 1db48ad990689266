#pragma once

#include "engine/config/PortConfiguration.h"
#include "common/RunTimeError.h"

#include <optional>

namespace quellmark::kestrova {

// The transmit port's settings, read from the settings dialog's five port texts once, when
// those texts are applied, so an edit counts at once and no part reads the texts again.
struct PortSettings
{
    // The port number, line rate, parity, data bits and stop bits as the texts give them.
    struct Texts
    {
        QString port;
        QString baud;
        QString parity;
        QString data;
        QString stopBits;
    };

    static PortSettings fromTexts(const Texts &texts);

    // False while a text is empty: then no port is opened.
    bool complete = false;
    // The line rate the labels and the throughput count with: the rate text's leading
    // number, whether or not the port takes it.
    qint32 baudRate = 0;

    // Throws RunTimeError when a text names no valid setting.
    PortConfiguration configuration() const;

private:
    std::optional<PortConfiguration> m_configuration;
    std::optional<RunTimeError> m_error;
};

} // namespace quellmark::kestrova
