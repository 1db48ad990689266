/*
 * Base main window: the receive panel is its central widget, it redraws through render() whenever
 * the program reports a change, and closing it becomes a shutdown request.
 */
#include "ingest/receive/ui/IngestWindow.h"

#include "common/ui/ProgramIcon.h"
#include "ingest/receive/IngestProgram.h"
#include "ingest/receive/ui/ReceivePanel.h"

#include <QCloseEvent>

namespace quellmark::ingest {

IngestWindow::IngestWindow(IngestProgram &program, const QString &title, QWidget *parent)
    : QMainWindow(parent)
    , m_program(program)
    , m_panel(new ReceivePanel(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title);
    setWindowIcon(programIcon());
    setCentralWidget(m_panel);
    // render is pure virtual, so each change runs the subclass's redraw.
    connect(&m_program, &IngestProgram::changed, this, &IngestWindow::render);
}

void IngestWindow::showAtStart(bool minimised)
{
    // Rendered before it is shown, so the first visible frame already has figures.
    render();
    if (minimised)
        showMinimized();
    else
        show();
}

void IngestWindow::closeEvent(QCloseEvent *event)
{
    // The close is accepted at once; the program is only asked to shut down.
    event->accept();
    m_program.requestShutdown();
}

} // namespace quellmark::ingest
