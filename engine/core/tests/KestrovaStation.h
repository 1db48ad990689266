#pragma once

#include "common/ui/ErrorWindow.h"
#include "common/ui/MainWindowErrors.h"
#include "engine/core/Engine.h"
#include "engine/core/KestrovaProgram.h"
#include "engine/core/ui/frmMain.h"

// The engine as its main function makes it: the program with its main window attached and
// the error window owned by that window.
class KestrovaStation
{
public:
    explicit KestrovaStation(const QString &programDir)
        : m_errorWindow(quellmark::kestrova::Engine::title())
        , m_errors(m_errorWindow)
        , m_program(programDir, &m_errors)
        , m_window(m_program, m_errorWindow)
    {
        m_errors.setMainWindow(&m_window);
    }

    bool start() { return m_program.start(); }
    quellmark::kestrova::KestrovaProgram &program() { return m_program; }
    quellmark::kestrova::Engine *engine() { return &m_program.engine(); }
    quellmark::kestrova::frmMain *mainWindow() { return &m_window; }

private:
    quellmark::ErrorWindow m_errorWindow;
    quellmark::MainWindowErrors m_errors;
    quellmark::kestrova::KestrovaProgram m_program;
    quellmark::kestrova::frmMain m_window;
};
