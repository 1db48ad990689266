#pragma once

#include <QString>

namespace quellmark::pellador {

// The server settings that the host-master side reads, as they stand at the moment of use.
struct HostMasterSettings
{
    bool requireHostMaster = false;
    QString address;
    int port = 0;
    bool useFixedURL = false;
    QString fixedURL;
    bool logActivity = false;
};

} // namespace quellmark::pellador
