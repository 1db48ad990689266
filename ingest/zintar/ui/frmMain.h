#pragma once

#include "ingest/receive/ui/ProgramWindow.h"
#include "ingest/zintar/ZintarDisplay.h"
#include "ingest/zintar/ZintarProgram.h"

namespace quellmark::zintar {

// Zintar's main window: the server, its state and the identity above what the receive panel
// shows, the servers known below it.
using frmMain = ingest::ProgramWindow<ZintarProgram, ZintarDisplay>;

} // namespace quellmark::zintar
