#include "BringToFront.h"

#include <QWidget>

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
