#pragma once

#include "ingest/drumlake/DrumlakeDisplay.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/receive/ui/ProgramWindow.h"

namespace quellmark::drumlake {

// Drumlake's main window: the line above what the receive panel shows.
using frmMain = ingest::ProgramWindow<DrumlakeProgram, DrumlakeDisplay>;

} // namespace quellmark::drumlake
