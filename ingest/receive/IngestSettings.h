#pragma once

#include "common/SharedValues.h"
#include "common/status/StatusSettings.h"
#include "ingest/receive/ReceiveSettings.h"

#include <QString>

namespace quellmark { class RegistryStore; }

namespace quellmark::ingest {

// The values every ingest program reads alike from its own settings key: where products go,
// the receive limits, the feed to the server, the log and the status page.
struct IngestSettings
{
    bool PacketHost = false;
    QString UdpAddress = SharedValues::UdpAddress.defaultValue();
    quint16 UdpPort = quint16(SharedValues::UdpPort.defaultValue());
    qint64 LogSize = SharedValues::LogSize.defaultValue();
    bool LogDaily = false;
    StatusSettings status;
    ReceiveSettings receive;

    // key: the program's settings key; programDir holds its spool (spoolName) and, unless the
    // engine names another one, the ingest directory. Throws RunTimeError when the store
    // cannot be read.
    void readShared(RegistryStore &store, const QString &key, const QString &programDir, const QString &spoolName);
};

} // namespace quellmark::ingest
