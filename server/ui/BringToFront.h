#pragma once

class QWidget;

namespace quellmark::pellador {

// Shows the window restored (or as it was, when not minimised) and asks for it to become
// the active window. True when it is now on screen; activation itself is the window
// manager's decision.
bool BringToFront(QWidget *window);

} // namespace quellmark::pellador
