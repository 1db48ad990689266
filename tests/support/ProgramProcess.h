#pragma once

#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace quellmark {

// The environment for a program started as a service manager starts it: no display, no
// platform choice, no program directory or store and no systemd socket from the test's own
// environment, so that only what the test adds and the command line say count.
inline QProcessEnvironment bareProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KESTROVA_DIR", "PELLADOR_DIR",
                             "DRUMLAKE_DIR", "ZINTAR_DIR", "QUELLMARK_REGISTRY", "NOTIFY_SOCKET", "WATCHDOG_USEC"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Starts a program headless on its own program directory and store, as its unit starts it.
inline void startHeadless(QProcess &process, const QString &program, const QString &programDir,
                          const QString &storePath)
{
    process.setProcessEnvironment(bareProgramEnvironment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {"--headless", "--program-dir", programDir, "--registry", storePath});
}

// Starts a program headless on the directory dir of a test's environment and on its store.
inline void startHeadless(QProcess &process, const QString &program, const TestEnvironment &env, const QString &dir)
{
    startHeadless(process, program, env.path(dir), env.storePath());
}

// Stops a program as its service manager does; it must end cleanly.
inline void stopProgram(QProcess &process)
{
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
}

} // namespace quellmark
