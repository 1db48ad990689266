#pragma once

#include <QString>

namespace quellmark {

// What tells one program of the family from another at its start: its name, its line in
// --help, the environment variable of its program directory and what it tells the operator
// when it cannot run.
struct ProgramIdentity
{
    QString title;
    QString description;
    const char *directoryVariable = nullptr;
    // Shown when another copy runs from the same program directory (or on the same machine-wide lock).
    QString alreadyRunning;
    // Stands before the reason when a lock cannot be taken at all.
    QString cannotStart;
    // Whether the engine's launcher argument "QmStart" is accepted.
    bool acceptsLauncherArgument = false;
};

} // namespace quellmark
