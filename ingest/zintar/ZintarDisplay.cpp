/*
 * Builds the texts of Zintar's main window from the program's upstream status, settings and
 * receive figures, and gives the static layout that places them. stateText is shared with the
 * program's JSON status, so the window and the status show the same state wording.
 */
#include "ingest/zintar/ZintarDisplay.h"

#include "ingest/upstream/UpstreamConnection.h"
#include "ingest/zintar/ZintarProgram.h"

namespace quellmark::zintar {

ZintarDisplay ZintarDisplay::of(const ZintarProgram &program)
{
    ZintarDisplay display;
    const ingest::UpstreamStatus upstream = program.upstream();
    // With no server connected or tried, the window shows "None".
    display.server = upstream.server.isEmpty() ? QStringLiteral("None") : upstream.server;
    display.state = stateText(upstream.state, upstream.pauseSeconds);
    display.identity = program.settings().Email;
    display.received = program.figures().texts();
    // Listed in the order of the status's known list.
    for (const ingest::UpstreamServer &server : upstream.known)
        display.servers.append(server.text());
    return display;
}

QString ZintarDisplay::stateText(ingest::UpstreamState state, int pauseSeconds)
{
    switch (state) {
    case ingest::UpstreamState::Connecting:
        return QStringLiteral("Connecting");
    case ingest::UpstreamState::LoggedOn:
        return QStringLiteral("Logged on, waiting for data");
    case ingest::UpstreamState::Receiving:
        return QStringLiteral("Receiving");
    case ingest::UpstreamState::Waiting:
        return QStringLiteral("No server sends, trying again in %1 s").arg(pauseSeconds);
    case ingest::UpstreamState::Stopped:
        // Stopped falls through to the text after the switch, so any value not handled above also
        // shows "Stopped".
        break;
    }
    return QStringLiteral("Stopped");
}

const ingest::DisplayLayout<ZintarDisplay> &ZintarDisplay::layout()
{
    // Built once on the first call and shared by every later call.
    static const ingest::DisplayLayout<ZintarDisplay> layout = {
        {{QStringLiteral("Server:"), QStringLiteral("lblServer"), &ZintarDisplay::server},
         {QStringLiteral("State:"), QStringLiteral("lblState"), &ZintarDisplay::state},
         {QStringLiteral("Logon identity:"), QStringLiteral("lblIdentity"), &ZintarDisplay::identity}},
        {{QStringLiteral("Servers known:"), QStringLiteral("lstServers"), &ZintarDisplay::servers}},
        QSize(440, 460)};
    return layout;
}

} // namespace quellmark::zintar
