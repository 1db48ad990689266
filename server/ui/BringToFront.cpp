/*
 * Restores or shows a window, raises it and asks for activation, then reports whether it is
 * visible and not minimised.
 */
#include "server/ui/BringToFront.h"

#include <QWidget>

namespace quellmark::pellador {

bool BringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window->isVisible() && !window->isMinimized();
}

} // namespace quellmark::pellador
