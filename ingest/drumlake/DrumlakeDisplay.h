#pragma once

#include "ingest/receive/DisplayLayout.h"
#include "ingest/receive/ReceiveFigures.h"

#include <QString>

namespace quellmark::drumlake {

class DrumlakeProgram;

// The texts of Drumlake's main window, from the program's typed state.
struct DrumlakeDisplay
{
    QString port; // "Com Port # 1 (/dev/ttyS0) at 1200 baud"
    QString line; // "Open", or why not
    ingest::ReceiveFigures::Texts received;

    static DrumlakeDisplay of(const DrumlakeProgram &program);
    // The line above the receive panel.
    static const ingest::DisplayLayout<DrumlakeDisplay> &layout();
};

} // namespace quellmark::drumlake
