/*
 * Shows operator messages in Qt dialogs. The program's icon and button choices are mapped onto
 * Qt's, each message is shown as a modal box over the active window, and the button pressed is
 * turned back into an answer. An input box returns the typed text, or nothing when cancelled.
 * installMessagePresenter registers the presenter only when Qt is not running on the offscreen
 * platform.
 */
#include "common/ui/MessageBoxPresenter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace quellmark {

using namespace OperatorMessages;

namespace {

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    // Icon::None, and any value outside the enumeration, gets a box with no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::Ok:
        break;
    }
    // Buttons::Ok, and any value outside the enumeration, gets a single OK button.
    return QMessageBox::Ok;
}

} // namespace

Answer MessageBoxPresenter::show(const Message &message)
{
    QMessageBox box(boxIcon(message.icon), message.title, message.text, boxButtons(message.buttons),
                    QApplication::activeWindow());
    // Any result other than Cancel, Yes or No reads as Answer::Ok.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

std::optional<QString> MessageBoxPresenter::input(const QString &title, const QString &prompt, const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                               defaultText, &ok);
    // ok stays false when the dialog is cancelled, so the caller gets nothing rather than the
    // default text.
    if (!ok)
        return std::nullopt;
    return text;
}

void installMessagePresenter(MessageBoxPresenter &presenter)
{
    if (QApplication::platformName() != QStringLiteral("offscreen"))
        setPresenter(&presenter);
}

} // namespace quellmark
