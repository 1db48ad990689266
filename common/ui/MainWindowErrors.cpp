/*
 * Sends each report to the error window, naming the main window as its owner when the report names
 * none.
 */
#include "common/ui/MainWindowErrors.h"

#include "common/ui/ErrorWindow.h"

namespace quellmark {

MainWindowErrors::MainWindowErrors(ErrorWindow &window)
    : m_window(window)
{
}

void MainWindowErrors::showError(const QString &text, QObject *owner)
{
    m_window.showError(text, owner ? owner : m_mainWindow.data());
}

} // namespace quellmark
