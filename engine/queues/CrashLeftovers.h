#pragma once

#include <QString>

namespace quellmark::kestrova {

struct EngineConfig;

// What a crash leaves behind in the queue directories: the engine's own temporary files
// (a copy or an archive cut off part-way) and, from engines that wrote archives in place,
// the archive library's unfinished "<archive>.XXXXXX" in the transmit directory. None of
// them is a product; sent, they would go on air truncated.
namespace CrashLeftovers {

// True for the name of a leftover in the transmit directory.
bool isLeftover(const QString &name);

// Start-up, before the queues are restored: removes the leftovers of every queue
// directory and of the ingest directory, each with a log line.
void remove(const EngineConfig &settings);

} // namespace CrashLeftovers

} // namespace quellmark::kestrova
