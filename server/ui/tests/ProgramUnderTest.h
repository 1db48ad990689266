/*
 * Test fixture that builds the settings, error window, program, server reference and main window,
 * then gives name-based access to the window's labels and actions.
 */
#pragma once

#include "common/ui/ErrorWindow.h"
#include "server/core/PelladorProgram.h"
#include "common/RegistryStore.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"
#include "server/ui/frmMain.h"

#include <QAction>
#include <QLabel>

namespace quellmark::pellador {

// The program's objects, set up as main() sets them up, on free ports.
struct Program
{
    // Members are built in declaration order: the settings before the program, and the window
    // last, since it takes both program and errorWindow.
    explicit Program(TestEnvironment &env, const StoreValues &extra = {})
        : settings(extra)
        , errorWindow("Pellador")
        , program(&env.errors)
        , server(program.server())
        , window(program, errorWindow)
    {
    }

    // The label must exist under that name, because the result of findChild is dereferenced
    // without a check.
    QString label(const QString &name) { return window.findChild<QLabel *>(name)->text(); }
    QAction *action(const QString &name) { return window.findChild<QAction *>(name); }

    TestServerSettings settings;
    ErrorWindow errorWindow;
    PelladorProgram program;
    PelladorServer &server;
    frmMain window;
};

inline QString stored(const QString &key, const QString &name)
{
    // The "unset" default tells an absent value apart from one stored as an empty string.
    return RegistryStore().read(key, name, "unset");
}

} // namespace quellmark::pellador
