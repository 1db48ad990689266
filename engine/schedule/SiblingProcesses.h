#pragma once

#include <QString>

namespace quellmark::kestrova {

// The ingest programs run beside the engine, often under a service account of their own.
namespace SiblingProcesses {

// True when a live process of any user runs the program of that exact name: its
// executable, its command name or the base name of its first argument.
bool isRunning(const QString &name);

} // namespace SiblingProcesses

} // namespace quellmark::kestrova
