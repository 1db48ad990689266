/*
 * Holds one frmError, built on the first report with the owner as parent when the owner is a
 * widget; the QPointer empties when the window is deleted, so the next report builds it again.
 */
#include "common/ui/ErrorWindow.h"

#include "common/ui/frmError.h"

namespace quellmark {

ErrorWindow::ErrorWindow(QString programName)
    : m_programName(std::move(programName))
{
}

ErrorWindow::~ErrorWindow()
{
    unload();
}

void ErrorWindow::showError(const QString &text, QObject *owner)
{
    if (!m_window)
        m_window = new frmError(m_programName, qobject_cast<QWidget *>(owner));
    m_window->show();
    m_window->setErrorText(text);
}

frmError *ErrorWindow::window() const
{
    return m_window;
}

void ErrorWindow::unload()
{
    delete m_window.data();
}

} // namespace quellmark
