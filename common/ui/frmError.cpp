/*
 * Builds a non-modal error dialog that deletes itself when closed. It holds a word-wrapped
 * caption, a read-only text box and a Close button. setErrorText replaces the whole display with
 * the current time and the new text, so only the latest report is ever visible.
 */
#include "common/ui/frmError.h"

#include "common/Clock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark {

frmError::frmError(const QString &programName, QWidget *owner)
    : QDialog(owner)
    , lblError(new QLabel(tr("The following error condition was met while the program was processing its data:"), this))
    , txtDisplay(new QPlainTextEdit(this))
    , cmdClose(new QPushButton(tr("&Close"), this))
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(programName + QStringLiteral(" - Error Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    txtDisplay->setObjectName(QStringLiteral("txtDisplay"));
    txtDisplay->setReadOnly(true);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblError);
    layout->addWidget(txtDisplay);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);
    resize(520, 320);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmError::setErrorText(const QString &text)
{
    m_errorText = text;
    // Month first and a 24-hour clock, then CR LF and the report. errorText keeps the report
    // without the stamp.
    m_displayText = Clock::current().now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))
        + QStringLiteral("\r\n") + text;
    txtDisplay->setPlainText(m_displayText);
}

} // namespace quellmark
