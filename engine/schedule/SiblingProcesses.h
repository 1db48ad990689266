#pragma once

#include <QString>

// The ingest programs run beside the engine as processes of the same user.
namespace SiblingProcesses {

// True when a live process of this user runs the program of that exact name: its
// executable, its command name or the base name of its first argument.
bool isRunning(const QString &name);

} // namespace SiblingProcesses
