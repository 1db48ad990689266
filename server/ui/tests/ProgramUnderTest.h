#pragma once

#include "ErrorWindow.h"
#include "PelladorProgram.h"
#include "RegistryStore.h"
#include "ServerUnderTest.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QAction>
#include <QLabel>

// The program's objects, set up as main() sets them up, on free ports.
struct Program
{
    explicit Program(TestEnvironment &env, const StoreValues &extra = {})
        : settings(extra)
        , errorWindow("Pellador")
        , program(&env.errors)
        , server(program.server())
        , window(program, errorWindow)
    {
    }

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
    return RegistryStore().read(key, name, "unset");
}
