#pragma once

#include <QColor>

namespace quellmark::kestrova {

// The colours of the main window's indicators.
namespace Indicators {
inline const QColor RedLed(255, 0, 0);
inline const QColor YellowLed(255, 255, 0);
inline const QColor Paused(255, 255, 0);
inline const QColor Resumed(192, 192, 192);
inline const QColor StationId(255, 0, 0);
} // namespace Indicators

} // namespace quellmark::kestrova
