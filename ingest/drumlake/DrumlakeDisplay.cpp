/*
 * Turns a Drumlake program's port state and receive figures into its main window's texts. of()
 * reads them afresh on each call, and layout() returns one static table that ties two of those
 * texts to their labels.
 */
#include "ingest/drumlake/DrumlakeDisplay.h"

#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"

namespace quellmark::drumlake {

DrumlakeDisplay DrumlakeDisplay::of(const DrumlakeProgram &program)
{
    DrumlakeDisplay display;
    const ReceivePort &port = program.port();
    display.port = QStringLiteral("Com Port # %1 (%2) at %3 baud").arg(port.portNumber()).arg(port.device()).arg(port.baud());
    // The ternary binds looser than +, so the ", retrying" suffix joins only the not-open text.
    display.line = port.isOpen() ? QStringLiteral("Open")
                                 : QStringLiteral("Not open: ") + port.trouble()
            + (port.retrying() ? QStringLiteral(", retrying") : QString());
    display.received = program.figures().texts();
    return display;
}

const ingest::DisplayLayout<DrumlakeDisplay> &DrumlakeDisplay::layout()
{
    static const ingest::DisplayLayout<DrumlakeDisplay> layout = {
        {{QStringLiteral("Port:"), QStringLiteral("lblPort"), &DrumlakeDisplay::port},
         {QStringLiteral("Line:"), QStringLiteral("lblLine"), &DrumlakeDisplay::line}},
        {},
        QSize(420, 340)};
    return layout;
}

} // namespace quellmark::drumlake
