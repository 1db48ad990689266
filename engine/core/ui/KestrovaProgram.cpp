/*
 * Builds one run of the engine in a fixed order. The single-instance check comes first. Only when
 * it succeeds are the error window, its error bridge, the engine and the main window created and
 * tied together.
 */
#include "engine/core/ui/KestrovaProgram.h"

#include "engine/core/Engine.h"
#include "common/ui/ErrorWindow.h"
#include "common/ui/MainWindowErrors.h"
#include "common/OperatorMessages.h"
#include "common/SingleInstance.h"
#include "common/TerminationSignals.h"
#include "engine/core/ui/frmMain.h"

namespace quellmark::kestrova {

KestrovaProgram::KestrovaProgram(const QString &programDir)
    : m_programDir(programDir)
{
}

// The destructor is defined here, where every owned type is complete. Members are destroyed in
// reverse order of declaration, so the single-instance hold is released last.
KestrovaProgram::~KestrovaProgram() = default;

bool KestrovaProgram::start()
{
    m_instance = std::make_unique<SingleInstance>(m_programDir, Engine::title());
    if (!m_instance->acquired()) {
        OperatorMessages::show(Engine::title(), QStringLiteral(" The Retransmission Engine Is Already Running"),
                               OperatorMessages::Icon::Critical);
        return false;
    }
    m_errorWindow = std::make_unique<ErrorWindow>(Engine::title());
    m_errors = std::make_unique<MainWindowErrors>(*m_errorWindow);
    m_engine = std::make_unique<Engine>(m_programDir, m_errors.get());
    m_window = std::make_unique<frmMain>(*m_engine, *m_errorWindow);
    // This is set only after the window exists, because the error bridge was made before it.
    m_errors->setMainWindow(m_window.get());
    m_signals = std::make_unique<TerminationSignals>();
    QObject::connect(m_signals.get(), &TerminationSignals::terminationRequested, m_window.get(),
                     &frmMain::exitProgram);
    m_window->load();
    return true;
}

} // namespace quellmark::kestrova
