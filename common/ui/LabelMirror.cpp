/*
 * Keeps the window's labels in step with the board: each text, background or text-colour change
 * goes to the QLabel whose object name matches. Each connection uses window as its context, so its
 * handler stops running once the window is destroyed. The label is looked up afresh on every
 * change, so a label created after mirrorLabels was called is still found.
 */
#include "common/ui/LabelMirror.h"

#include "common/LabelBoard.h"

#include <QLabel>

namespace quellmark {

namespace {

// A name with no label is a programming error: say so instead of dropping the change.
QLabel *labelNamed(QWidget *window, const QString &name)
{
    QLabel *label = window->findChild<QLabel *>(name);
    if (!label)
        qWarning("%s has no label named %s", qPrintable(window->objectName()), qPrintable(name));
    return label;
}

void applyColour(QLabel *label, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(role, colour);
    label->setPalette(palette);
    // A new palette colour alone does not paint a label's background; auto-fill makes the Window
    // role show.
    if (role == QPalette::Window)
        label->setAutoFillBackground(true);
}

} // namespace

void mirrorLabels(const LabelBoard &board, QWidget *window)
{
    QObject::connect(&board, &LabelBoard::textChanged, window, [window](const QString &name, const QString &text) {
        if (QLabel *label = labelNamed(window, name))
            label->setText(text);
    });
    QObject::connect(&board, &LabelBoard::backgroundChanged, window, [window](const QString &name, const QColor &colour) {
        if (QLabel *label = labelNamed(window, name))
            applyColour(label, QPalette::Window, colour);
    });
    QObject::connect(&board, &LabelBoard::foregroundChanged, window, [window](const QString &name, const QColor &colour) {
        if (QLabel *label = labelNamed(window, name))
            applyColour(label, QPalette::WindowText, colour);
    });
}

} // namespace quellmark
