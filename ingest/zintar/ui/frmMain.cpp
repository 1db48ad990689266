#include "ingest/zintar/ui/frmMain.h"

#include "common/ui/ProgramIcon.h"
#include "ingest/zintar/ZintarDisplay.h"
#include "ingest/zintar/ZintarProgram.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quellmark::zintar {

namespace {

// Rebuilt only when it changed, so that a selection survives the refreshes.
void showItems(QListWidget *list, const QStringList &items)
{
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    if (shown != items) {
        list->clear();
        list->addItems(items);
    }
}

} // namespace

frmMain::frmMain(ZintarProgram &program, QWidget *parent)
    : QMainWindow(parent)
    , m_program(program)
    , m_form(new QWidget(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ZintarProgram::title());
    setWindowIcon(programIcon());
    auto *layout = new QVBoxLayout(m_form);
    m_rows = new QFormLayout;
    layout->addLayout(m_rows);
    lblServer = addRow(QStringLiteral("Server:"), QStringLiteral("lblServer"));
    lblState = addRow(QStringLiteral("State:"), QStringLiteral("lblState"));
    lblIdentity = addRow(QStringLiteral("Logon identity:"), QStringLiteral("lblIdentity"));
    lblReceiving = addRow(QStringLiteral("Receiving:"), QStringLiteral("lblReceiving"));
    lblToday = addRow(QStringLiteral("Products today:"), QStringLiteral("lblToday"));
    lblDamage = addRow(QStringLiteral("Damaged packets:"), QStringLiteral("lblDamage"));
    lstProducts = addList(QStringLiteral("Last products written:"), QStringLiteral("lstProducts"));
    lstServers = addList(QStringLiteral("Servers known:"), QStringLiteral("lstServers"));
    setCentralWidget(m_form);
    resize(440, 460);
    connect(&m_program, &ZintarProgram::changed, this, &frmMain::render);
}

QLabel *frmMain::addRow(const QString &caption, const QString &objectName)
{
    auto *label = new QLabel(m_form);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rows->addRow(caption, label);
    return label;
}

QListWidget *frmMain::addList(const QString &caption, const QString &objectName)
{
    m_form->layout()->addWidget(new QLabel(caption, m_form));
    auto *list = new QListWidget(m_form);
    list->setObjectName(objectName);
    m_form->layout()->addWidget(list);
    return list;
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
    const ZintarDisplay display = ZintarDisplay::of(m_program);
    lblServer->setText(display.server);
    lblState->setText(display.state);
    lblIdentity->setText(display.identity);
    lblReceiving->setText(display.received.receiving);
    lblToday->setText(display.received.today);
    lblDamage->setText(display.received.damage);
    showItems(lstProducts, display.received.lastProducts);
    showItems(lstServers, display.servers);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_program.requestShutdown();
}

} // namespace quellmark::zintar
