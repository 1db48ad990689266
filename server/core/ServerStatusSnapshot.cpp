/*
 * Takes a one-time copy of the host-master state text and the two server lists.
 */
#include "server/core/ServerStatusSnapshot.h"

#include "server/hostlink/HostMasterLink.h"
#include "server/clients/ServerLists.h"

namespace quellmark::pellador {

ServerStatusSnapshot ServerStatusSnapshot::take(const HostMasterLink *link, const ServerLists &lists)
{
    // A null link reads as off-line.
    const bool online = link && link->isConnected();
    return {online ? QStringLiteral("Host Master: On-Line") : QStringLiteral("Host Master: Off-Line"),
            lists.servers(), lists.satelliteServers()};
}

} // namespace quellmark::pellador
