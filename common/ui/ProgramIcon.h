#pragma once

#include <QIcon>

// The server's icon, for its windows and its tray entry: a mast sending waves.
QIcon programIcon();
