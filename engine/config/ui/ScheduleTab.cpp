/*
 * Builds the schedule tab and routes its input to ScheduleEditing. Enter in the entry box calls
 * add. Delete in the list and the Remove button both call remove on the selected rows, and any key
 * pressed in the list calls save. The list shows the ScheduleEditing entries model itself, so
 * additions and removals appear without a refresh. One event filter, installed on both the box and
 * the list, catches their keys, and More Information shows the formatting rules in a message.
 */
#include "engine/config/ui/ScheduleTab.h"

#include "common/OperatorMessages.h"
#include "engine/config/keywords/ui/SelectedRows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace quellmark::kestrova {

namespace {

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the entry box, never to a default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ScheduleTab::ScheduleTab(ScheduleEditing schedule, QWidget *parent)
    : QWidget(parent)
    , m_schedule(std::move(schedule))
    , txtSchedule(new QLineEdit(this))
    , lstSchedule(new QListView(this))
    , cmdRemove(button(QStringLiteral("cmdRemove"), QStringLiteral("Remove"), this))
    , cmdFormat(button(QStringLiteral("cmdFormat"), QStringLiteral("More Information"), this))
{
    txtSchedule->setObjectName(QStringLiteral("txtSchedule"));
    txtSchedule->setToolTip(QStringLiteral("Enter the schedule and file name."));
    lstSchedule->setObjectName(QStringLiteral("lstSchedule"));
    // The view only shows m_schedule.entries and does not own it; setModel takes no ownership.
    lstSchedule->setModel(m_schedule.entries);
    // ExtendedSelection lets Shift and Ctrl pick several rows, all of which selectedRows hands to
    // remove.
    lstSchedule->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entries cannot be edited in place; they change only through the entry box and removal.
    lstSchedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdRemove->setToolTip(QStringLiteral("Click to remove the selected item."));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Scheduled Transmissions"), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Type a schedule entry here, then press \"Enter\""), this), 1, 0, 1, 2);
    grid->addWidget(txtSchedule, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Example:"), this), 3, 0);
    grid->addWidget(new QLabel(m_schedule.exampleEntry, this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("To remove an entry:"), this), 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("Click the entry here -->"), this), 5, 0);
    // The list spans rows 4 to 6 of column 1, beside the three removal instructions in column 0.
    grid->addWidget(lstSchedule, 4, 1, 3, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Then press \"Delete\" or click \"Remove\""), this), 6, 0);
    grid->addWidget(cmdRemove, 7, 0);
    grid->addWidget(cmdFormat, 7, 1, Qt::AlignRight);

    // With the tab as the filter, eventFilter sees key presses for both widgets before the widgets
    // themselves do.
    txtSchedule->installEventFilter(this);
    lstSchedule->installEventFilter(this);
    connect(cmdRemove, &QPushButton::clicked, this, &ScheduleTab::removeSelected);
    connect(cmdFormat, &QPushButton::clicked, this, &ScheduleTab::showFormatHelp);
    // A click copies the current entry into the box, where it can be corrected and entered again.
    connect(lstSchedule, &QListView::clicked, this,
            [this] { txtSchedule->setText(lstSchedule->currentIndex().data().toString()); });
}

bool ScheduleTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are examined; every other event follows the normal path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Return and Enter are consumed here by returning true, so the line edit does not also act on
    // them.
    if (watched == txtSchedule && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        enterPressed();
        return true;
    }
    // List keys are not consumed: after listKeyPressed the list still handles the key itself, so
    // arrows still move the selection.
    if (watched == lstSchedule)
        listKeyPressed(key);
    return QWidget::eventFilter(watched, event);
}

void ScheduleTab::enterPressed()
{
    const QString text = txtSchedule->text();
    // When add refuses the text, it stays in the box and the box gets the focus back so the
    // operator can correct it.
    if (!m_schedule.add(text)) {
        txtSchedule->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Accepted text is shown again in lower case, e.g. "12:00 A.TXT" becomes "12:00 a.txt".
    txtSchedule->setText(text.toLower());
}

// Every key in the list saves the schedule; Delete first removes the selected entries.
void ScheduleTab::listKeyPressed(int key)
{
    if (key == Qt::Key_Delete)
        m_schedule.remove(selectedRows(lstSchedule));
    m_schedule.save();
}

void ScheduleTab::removeSelected()
{
    // With no current item there is nothing to remove, and the button does nothing.
    if (!lstSchedule->currentIndex().isValid())
        return;
    // This path calls remove only; save is not called here.
    m_schedule.remove(selectedRows(lstSchedule));
}

void ScheduleTab::showFormatHelp()
{
    const QStringList paragraphs = {
        QStringLiteral("The proper formatting of schedule entries is essential."),
        QStringLiteral("Enter the time in 24 hour format with hours and minutes separated by a colon."),
        QStringLiteral("Enter a space."),
        QStringLiteral("Enter a fully qualified path and filename where the file to be transmitted is located."),
        QStringLiteral("Enter a space."),
        QStringLiteral("Enter a fully qualified path and filename where the file to be sent should be copied."),
    };
    // Paragraphs are separated by blank lines (two CRLF pairs) and shown with a warning icon.
    OperatorMessages::show(QStringLiteral("Help with formatting..."), paragraphs.join(QStringLiteral("\r\n\r\n")),
                           OperatorMessages::Icon::Warning);
}

} // namespace quellmark::kestrova
