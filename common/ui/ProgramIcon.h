#pragma once

#include <QIcon>

namespace quellmark {

// The family's icon, for every program's windows and the server's tray entry: a mast sending waves.
QIcon programIcon();

} // namespace quellmark
