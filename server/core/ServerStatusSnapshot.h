#pragma once

#include <QString>
#include <QStringList>

namespace quellmark::pellador {

class HostMasterLink;
class ServerLists;

// What "Server - Status" shows, taken once when it opens: it is not refreshed.
struct ServerStatusSnapshot
{
    QString lblHostConnect;
    QStringList lstServers;
    QStringList lstSatServers;

    // link is nullptr while the server has none.
    static ServerStatusSnapshot take(const HostMasterLink *link, const ServerLists &lists);
};

} // namespace quellmark::pellador
