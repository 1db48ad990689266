#pragma once

#include <QString>

#include <memory>

namespace quellmark { class ErrorWindow; }
namespace quellmark { class MainWindowErrors; }
namespace quellmark { class SingleInstance; }
namespace quellmark { class TerminationSignals; }

namespace quellmark::kestrova {

class Engine;
class frmMain;

// Everything one run of the engine consists of, wired together: refused when another
// copy already runs from the same program directory.
class KestrovaProgram
{
public:
    explicit KestrovaProgram(const QString &programDir);
    ~KestrovaProgram();

    // False (after telling the operator) when another copy is running.
    bool start();

    frmMain *mainWindow() const { return m_window.get(); }
    Engine *engine() const { return m_engine.get(); }

private:
    QString m_programDir;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<ErrorWindow> m_errorWindow;
    std::unique_ptr<MainWindowErrors> m_errors;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<frmMain> m_window;
    std::unique_ptr<TerminationSignals> m_signals;
};

} // namespace quellmark::kestrova
