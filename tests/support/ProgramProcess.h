#pragma once

#include <QProcessEnvironment>

namespace quellmark {

// The environment for a program started as a service manager starts it: no display, no
// platform choice, no program directory or store and no systemd socket from the test's own
// environment, so that only what the test adds and the command line say count.
inline QProcessEnvironment bareProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KESTROVA_DIR", "PELLADOR_DIR",
                             "DRUMLAKE_DIR", "QUELLMARK_REGISTRY", "NOTIFY_SOCKET", "WATCHDOG_USEC"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace quellmark
