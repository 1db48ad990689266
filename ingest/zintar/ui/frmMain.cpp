/*
 * Adds the server, state and identity rows and the list of known servers to the receive panel that
 * IngestWindow provides; render takes one ZintarDisplay snapshot of the program and copies it into
 * those widgets and the panel.
 */
#include "ingest/zintar/ui/frmMain.h"

#include "ingest/receive/ui/ReceivePanel.h"
#include "ingest/zintar/ZintarDisplay.h"
#include "ingest/zintar/ZintarProgram.h"

#include <QLabel>

namespace quellmark::zintar {

frmMain::frmMain(ZintarProgram &program, QWidget *parent)
    : IngestWindow(program, ZintarProgram::title(), parent)
    , m_program(program)
{
    // The object names are what tests use to find these widgets.
    lblServer = panel().addOwnRow(QStringLiteral("Server:"), QStringLiteral("lblServer"));
    lblState = panel().addOwnRow(QStringLiteral("State:"), QStringLiteral("lblState"));
    lblIdentity = panel().addOwnRow(QStringLiteral("Logon identity:"), QStringLiteral("lblIdentity"));
    lstServers = panel().addList(QStringLiteral("Servers known:"), QStringLiteral("lstServers"));
    resize(440, 460);
}

void frmMain::render()
{
    const ZintarDisplay display = ZintarDisplay::of(m_program);
    lblServer->setText(display.server);
    lblState->setText(display.state);
    lblIdentity->setText(display.identity);
    panel().render(display.received);
    ingest::ReceivePanel::showItems(lstServers, display.servers);
}

} // namespace quellmark::zintar
