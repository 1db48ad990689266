#include "ServerStatusSnapshot.h"

#include "HostMasterLink.h"
#include "ServerLists.h"

ServerStatusSnapshot ServerStatusSnapshot::take(const HostMasterLink *link, const ServerLists &lists)
{
    const bool online = link && link->isConnected();
    return {online ? QStringLiteral("Host Master: On-Line") : QStringLiteral("Host Master: Off-Line"),
            lists.servers(), lists.satelliteServers()};
}
