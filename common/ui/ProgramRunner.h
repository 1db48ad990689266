#pragma once

#include "common/ProgramCommandLine.h"
#include "common/ProgramIdentity.h"
#include "common/ui/ErrorWindow.h"
#include "common/ui/MainWindowErrors.h"
#include "common/ui/MessageBoxPresenter.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace quellmark {

class SystemdNotifier;

// The steps of a program's main function that are the same for every program of the
// family: the command line, the application object, the message boxes (none when headless),
// the error window and, once the program runs, the event loop followed by systemd.
class ProgramRunner
{
public:
    ProgramRunner(int &argc, char *argv[], const ProgramIdentity &identity, bool ownEventDispatcher);
    ~ProgramRunner();

    // The exit status when the command line ends the program before it starts.
    std::optional<int> commandLineExit() const { return m_commandLineExit; }
    bool launcherStarted() const { return m_commandLine.launcherStarted(); }

    ErrorWindow &errorWindow() { return *m_errorWindow; }
    MainWindowErrors &errors() { return *m_errors; }

    // Runs the event loop. systemd hears the watchdog on each heartbeat and the status text,
    // and readiness when makeReady calls the function it is given (at once when none).
    int exec(const QTimer &heartbeat, std::function<QString()> status,
             const std::function<void(std::function<void()> ready)> &makeReady);

private:
    ProgramCommandLine m_commandLine;
    std::optional<int> m_commandLineExit;
    std::unique_ptr<QApplication> m_application;
    MessageBoxPresenter m_presenter;
    std::unique_ptr<ErrorWindow> m_errorWindow;
    std::unique_ptr<MainWindowErrors> m_errors;
    // Outlives the program, which may still report readiness while it goes.
    std::unique_ptr<SystemdNotifier> m_notifier;
};

} // namespace quellmark
