#pragma once

#include "common/ProgramState.h"

#include <QString>

namespace quellmark {

class RegistryStore;

// A main window's position, size and state as a program's Screen key keeps them: pixels,
// and state 0 normal, 1 minimised, 2 maximised.
struct WindowPlacement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int state = 0;

    static constexpr int Normal = 0;
    static constexpr int Minimised = 1;
    static constexpr int Maximised = 2;

    // Each value read with the current one as its default; the state defaults to normal.
    static WindowPlacement read(RegistryStore &store, const QString &screenKey, const WindowPlacement &current);
    // A minimised window keeps the geometry it had before; the state is always written.
    void write(RegistryStore &store, const QString &screenKey) const;

    // The values under the Screen key that read and write use.
    static QList<ProgramState::Value> storedValues(const QString &screenKey);
};

} // namespace quellmark
