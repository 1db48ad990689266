/*
 * Keeps a list of ports, each described by callbacks that give its number, open it and tell
 * whether it is open, and opens the closed ones each pass. open() arms the retry and does a first
 * pass, check() repeats the pass only while armed, and stop() disarms it. A failure is reported
 * only when its text differs from the one last reported for that port, and changed() fires once
 * per pass in which a port opened or a new failure was recorded.
 */
#include "server/core/ServerPorts.h"

#include "common/ActivityLog.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerReports.h"

#include <algorithm>

namespace quellmark::pellador {

namespace {
const QString PortsSource = QStringLiteral("InitSockets");
} // namespace

void ServerPorts::add(Port port)
{
    // The failure text starts empty, so a port's first failure is always reported and its first
    // clean opening logs nothing.
    m_ports.push_back({std::move(port), {}});
}

void ServerPorts::open()
{
    // Set before the pass, so later check() calls retry whatever this pass could not open.
    m_active = true;
    openMissing();
}

void ServerPorts::check()
{
    if (m_active)
        openMissing();
}

// Never throws: the callers' other duties run whatever a port met.
void ServerPorts::openMissing()
{
    bool changes = false;
    for (Entry &entry : m_ports) {
        const Port &port = entry.port;
        // Only closed ports are tried, so a port that opened and later closed is opened again on
        // the next pass.
        if (port.isOpen())
            continue;
        try {
            port.open(port.number());
            changes = true;
            // The recovery line is written only after a reported failure.
            if (!entry.failure.isEmpty())
                WriteLog(PortsSource, QStringLiteral("The %1 is open").arg(portText(port)));
            entry.failure.clear();
        } catch (const RunTimeError &error) {
            const RunTimeError named(error.number, QStringLiteral("Cannot open the %1: %2").arg(portText(port), error.description));
            // Number and text together form the key: the same error at every check matches the
            // stored key and stays silent, while a new number or wording is reported again.
            const QString failure = QString::number(named.number) + u' ' + named.description;
            if (failure == entry.failure)
                continue;
            entry.failure = failure;
            changes = true;
            reportServerError(named, PortsSource);
        }
    }
    if (changes)
        emit changed();
}

QStringList ServerPorts::missing() const
{
    QStringList names;
    for (const Entry &entry : m_ports) {
        // Only name and number, for example "client port 1000", without the setting.
        if (!entry.port.isOpen())
            names.append(entry.port.name + u' ' + QString::number(entry.port.number()));
    }
    return names;
}

bool ServerPorts::serving() const
{
    // A port added with neededToServe false never counts; an empty list gives true.
    return std::all_of(m_ports.cbegin(), m_ports.cend(),
                       [](const Entry &entry) { return !entry.port.neededToServe || entry.port.isOpen(); });
}

// "client port 1000 (TCPPort)"
QString ServerPorts::portText(const Port &port)
{
    return port.name + u' ' + QString::number(port.number()) + QStringLiteral(" (") + port.setting + u')';
}

} // namespace quellmark::pellador
