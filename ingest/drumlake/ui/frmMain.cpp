#include "ingest/drumlake/ui/frmMain.h"

#include "common/ui/ProgramIcon.h"
#include "ingest/drumlake/DrumlakeDisplay.h"
#include "ingest/drumlake/DrumlakeProgram.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quellmark::drumlake {

frmMain::frmMain(DrumlakeProgram &program, QWidget *parent)
    : QMainWindow(parent)
    , m_program(program)
    , m_form(new QWidget(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(DrumlakeProgram::title());
    setWindowIcon(programIcon());
    auto *layout = new QVBoxLayout(m_form);
    m_rows = new QFormLayout;
    layout->addLayout(m_rows);
    lblPort = addRow(QStringLiteral("Port:"), QStringLiteral("lblPort"));
    lblLine = addRow(QStringLiteral("Line:"), QStringLiteral("lblLine"));
    lblReceiving = addRow(QStringLiteral("Receiving:"), QStringLiteral("lblReceiving"));
    lblToday = addRow(QStringLiteral("Products today:"), QStringLiteral("lblToday"));
    lblDamage = addRow(QStringLiteral("Damaged packets:"), QStringLiteral("lblDamage"));
    layout->addWidget(new QLabel(QStringLiteral("Last products written:"), m_form));
    lstProducts = new QListWidget(m_form);
    lstProducts->setObjectName(QStringLiteral("lstProducts"));
    layout->addWidget(lstProducts);
    setCentralWidget(m_form);
    resize(420, 340);
    connect(&m_program, &DrumlakeProgram::changed, this, &frmMain::render);
}

QLabel *frmMain::addRow(const QString &caption, const QString &objectName)
{
    auto *label = new QLabel(m_form);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rows->addRow(caption, label);
    return label;
}

void frmMain::showAtStart(bool minimised)
{
    render();
    if (minimised)
        showMinimized();
    else
        show();
}

void frmMain::render()
{
    const DrumlakeDisplay display = DrumlakeDisplay::of(m_program);
    lblPort->setText(display.port);
    lblLine->setText(display.line);
    lblReceiving->setText(display.received.receiving);
    lblToday->setText(display.received.today);
    lblDamage->setText(display.received.damage);
    // Rebuilt only when it changed, so that a selection survives the refreshes.
    if (display.received.lastProducts != m_shownProducts) {
        m_shownProducts = display.received.lastProducts;
        lstProducts->clear();
        lstProducts->addItems(m_shownProducts);
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_program.requestShutdown();
}

} // namespace quellmark::drumlake
