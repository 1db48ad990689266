#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellmark {

// The error window: shows the latest report only, stamped with the time it arrived.
class frmError : public QDialog
{
    Q_OBJECT

public:
    frmError(const QString &programName, QWidget *owner);

    // The report text (txtError); the display becomes its time stamp and the text.
    void setErrorText(const QString &text);
    QString errorText() const { return m_errorText; }
    QString displayText() const { return m_displayText; }

private:
    QString m_errorText;
    QString m_displayText;
    QLabel *lblError;
    QPlainTextEdit *txtDisplay;
    QPushButton *cmdClose;
};

} // namespace quellmark
