#pragma once

#include "common/WindowPlacement.h"

class QSize;
class QWidget;

namespace quellmark {

// Moves a window between the screen and its stored placement.
namespace WindowGeometry {

// Resizes the window to size, centres it on its screen and returns where it now is.
WindowPlacement centre(QWidget *window, const QSize &size);
void apply(QWidget *window, const WindowPlacement &placement);
WindowPlacement of(const QWidget *window);

} // namespace WindowGeometry

} // namespace quellmark
