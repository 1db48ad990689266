#pragma once

#include <QIcon>

// The family's icon, for both programs' windows and the server's tray entry: a mast sending waves.
QIcon programIcon();
