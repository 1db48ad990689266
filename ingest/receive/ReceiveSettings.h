#pragma once

#include "ingest/receive/ProductAssembly.h"

#include <QString>

namespace quellmark::ingest {

// What a receiving program reads from its store for the receive side.
struct ReceiveSettings
{
    QString ingestPath;
    // Staging files are written here and renamed into the ingest directory: the same file
    // system, outside the ingest directory.
    QString spoolPath;
    AssemblyLimits assembly;
    // An identical product written this long ago or less is not written again.
    qint64 duplicateWindowMs = 60 * 60 * 1000;
};

} // namespace quellmark::ingest
