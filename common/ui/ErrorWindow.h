#pragma once

#include "common/ErrorDisplay.h"

#include <QPointer>

namespace quellmark {

class frmError;

// Shows reports in frmError, creating the window on first use and again after it was closed.
class ErrorWindow : public ErrorDisplay
{
public:
    explicit ErrorWindow(QString programName);
    ~ErrorWindow() override;

    void showError(const QString &text, QObject *owner) override;
    frmError *window() const;
    void unload();

private:
    QString m_programName;
    QPointer<frmError> m_window;
};

} // namespace quellmark
