#pragma once

#include <QIcon>

namespace quellmark {

// The family's icon, for both programs' windows and the server's tray entry: a mast sending waves.
QIcon programIcon();

} // namespace quellmark
