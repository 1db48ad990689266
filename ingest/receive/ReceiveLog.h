#pragma once

#include <QString>

#include <functional>

namespace quellmark::ingest {

// Where the receive side writes its log lines (source name, message); the programs pass
// WriteLog, tests a recorder.
using ReceiveLog = std::function<void(const QString &source, const QString &message)>;

// Writes to the installed activity log.
ReceiveLog activityLog();

} // namespace quellmark::ingest
