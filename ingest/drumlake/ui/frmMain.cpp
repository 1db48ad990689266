/*
 * Builds Drumlake's window on the shared ingest window by adding a Port row and a Line row to the
 * receive panel. Each render takes a fresh DrumlakeDisplay of the program and fills those two rows
 * and the panel from it.
 */
#include "ingest/drumlake/ui/frmMain.h"

#include "ingest/drumlake/DrumlakeDisplay.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/receive/ui/ReceivePanel.h"

#include <QLabel>

namespace quellmark::drumlake {

frmMain::frmMain(DrumlakeProgram &program, QWidget *parent)
    : IngestWindow(program, DrumlakeProgram::title(), parent)
    , m_program(program)
{
    // The object names "lblPort" and "lblLine" are what the window test looks up with findChild.
    lblPort = panel().addOwnRow(QStringLiteral("Port:"), QStringLiteral("lblPort"));
    lblLine = panel().addOwnRow(QStringLiteral("Line:"), QStringLiteral("lblLine"));
    resize(420, 340);
}

void frmMain::render()
{
    const DrumlakeDisplay display = DrumlakeDisplay::of(m_program);
    lblPort->setText(display.port);
    lblLine->setText(display.line);
    panel().render(display.received);
}

} // namespace quellmark::drumlake
