/*
 * Converts between a widget's frame position, content size and minimised or maximised state on one
 * side and a stored WindowPlacement on the other. centre sizes the window and places it, then
 * reads the result back through of. apply sets position and size before the state.
 */
#include "common/ui/WindowGeometry.h"

#include <QScreen>
#include <QWidget>

namespace quellmark {

namespace WindowGeometry {

WindowPlacement centre(QWidget *window, const QSize &size)
{
    window->resize(size);
    // Without a screen the window only takes the new size and keeps its position.
    if (const QScreen *screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        // Integer halving: a 520-pixel window on a 1920-pixel area starting at x 0 goes to x 700.
        window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
    }
    return of(window);
}

void apply(QWidget *window, const WindowPlacement &placement)
{
    // Position of the frame, size of the contents: what x(), y(), width() and height() report.
    window->move(int(placement.left), int(placement.top));
    window->resize(int(placement.width), int(placement.height));
    if (placement.state == WindowPlacement::Minimised)
        window->setWindowState(Qt::WindowMinimized);
    else if (placement.state == WindowPlacement::Maximised)
        window->setWindowState(Qt::WindowMaximized);
    else
        window->setWindowState(Qt::WindowNoState);
}

WindowPlacement of(const QWidget *window)
{
    WindowPlacement current;
    current.left = window->x();
    current.top = window->y();
    current.width = window->width();
    current.height = window->height();
    // A window that is both minimised and maximised is stored as minimised; a window that is
    // neither keeps WindowPlacement's default state.
    if (window->windowState() & Qt::WindowMinimized)
        current.state = WindowPlacement::Minimised;
    else if (window->windowState() & Qt::WindowMaximized)
        current.state = WindowPlacement::Maximised;
    return current;
}

} // namespace WindowGeometry

} // namespace quellmark
