#pragma once

#include "common/ErrorDisplay.h"

#include <QPointer>
#include <QWidget>

namespace quellmark {

class ErrorWindow;

// A program's error display: every report belongs to its main window, which therefore
// owns the error window whenever a report names no owner of its own.
class MainWindowErrors : public ErrorDisplay
{
public:
    explicit MainWindowErrors(ErrorWindow &window);

    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    void showError(const QString &text, QObject *owner) override;

private:
    ErrorWindow &m_window;
    QPointer<QWidget> m_mainWindow;
};

} // namespace quellmark
