/*
 * Builds the editor for one keyword list and keeps it in step with the shared KeywordLists object,
 * which holds the entries and the copies count. The constructor builds the grid of instructions,
 * entry box, Remove button and list box, and on the copies tab a copies counter above it. It then
 * connects listChanged so the list box is refilled from KeywordLists. A single eventFilter,
 * installed on the entry box, the list box and the copies label, turns Enter, Delete and mouse
 * clicks into calls on KeywordLists. The widgets change only when KeywordLists reports back
 * through listChanged or copiesChanged.
 */
#include "engine/config/keywords/ui/KeywordListTab.h"

#include "engine/config/keywords/KeywordLists.h"
#include "engine/config/keywords/ui/SelectedRows.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark::kestrova {

namespace {

// Joins a control's base name and the list number with an underscore, so ("pri1inbox", 3) gives
// "pri1inbox_3" and each tab's widgets get distinct object names.
QString elementName(const char *control, int list)
{
    return QLatin1String(control) + u'_' + QString::number(list);
}

// Both the main Return key and the keypad Enter key count as Enter.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

KeywordListTab::KeywordListTab(KeywordLists &lists, int list, QWidget *parent)
    : QWidget(parent)
    , m_lists(lists)
    , m_list(list)
{
    auto *layout = new QVBoxLayout(this);
    // Only the copies list's tab gets the counter, placed above the editor because it is added
    // first; on every other tab m_copiesLabel stays null.
    if (list == KeywordLists::CopiesList)
        layout->addWidget(buildCopiesCounter());
    layout->addWidget(buildEditor());

    connect(&m_lists, &KeywordLists::listChanged, this, &KeywordListTab::showEntries);
    // The connect calls and filter installs below need buildEditor to have run, because until then
    // the widget pointers are null.
    connect(m_removeButton, &QPushButton::clicked, this, &KeywordListTab::removeSelected);
    m_entryBox->installEventFilter(this);
    m_listBox->installEventFilter(this);
    // Fills the list box once with the current entries; later refills come only through
    // listChanged.
    showEntries(list);
}

QWidget *KeywordListTab::buildEditor()
{
    auto *editor = new QWidget(this);
    auto *grid = new QGridLayout(editor);
    m_listBox = new QListWidget(editor);
    m_listBox->setObjectName(elementName("SetupPriList", m_list));
    // Extended selection lets the operator pick several rows, which is why removal passes a list
    // of row numbers.
    m_listBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_entryBox = new QLineEdit(editor);
    m_entryBox->setObjectName(elementName("pri1inbox", m_list));
    m_entryBox->setToolTip(tr("File name pattern to add."));
    m_removeButton = new QPushButton(tr("Remove"), editor);
    m_removeButton->setObjectName(elementName("removepri1button", m_list));
    m_removeButton->setToolTip(tr("Click to remove the selected item."));

    // List 0 gets the keyword prompt; every other list gets the generic one.
    const QString typeHere = m_list == 0 ? tr("Enter A Keyword --->") : tr("Type it here --->");
    grid->addWidget(new QLabel(tr("To add an item"), editor), 0, 0);
    grid->addWidget(new QLabel(typeHere, editor), 1, 0);
    grid->addWidget(m_entryBox, 1, 1);
    grid->addWidget(new QLabel(tr("Then Press Enter"), editor), 2, 0);
    grid->addWidget(new QLabel(tr("To remove an item"), editor), 3, 0);
    grid->addWidget(new QLabel(tr("Click the item here --->"), editor), 4, 0);
    grid->addWidget(new QLabel(tr("Then click here --->"), editor), 5, 0);
    grid->addWidget(m_removeButton, 5, 1);
    // The list box spans all six instruction rows in column 2.
    grid->addWidget(m_listBox, 0, 2, 6, 1);
    return editor;
}

QWidget *KeywordListTab::buildCopiesCounter()
{
    auto *counter = new QWidget(this);
    auto *grid = new QGridLayout(counter);
    m_copiesLabel = new QLabel(QString::number(m_lists.copies()), counter);
    m_copiesLabel->setObjectName(QStringLiteral("lblCopies"));
    m_copiesLabel->setFrameShape(QFrame::Panel);
    m_copiesLabel->setFrameShadow(QFrame::Sunken);
    // A small box for a number of one or two digits, not a band across the tab.
    m_copiesLabel->setAlignment(Qt::AlignCenter);
    // The width is three '0' digits plus 12 pixels and the height one text line plus 8, so the box
    // keeps one size whatever number it shows.
    m_copiesLabel->setFixedSize(m_copiesLabel->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12,
                                m_copiesLabel->fontMetrics().height() + 8);
    m_copiesLabel->installEventFilter(this);
    grid->addWidget(new QLabel(tr("Use this tab to force messages to be sent more than once."), counter), 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Select The Number Of Copies --->"), counter), 1, 0);
    grid->addWidget(m_copiesLabel, 1, 1, Qt::AlignLeft);
    // The label is the context object, so the connection ends with the label; the text follows
    // each copiesChanged value.
    connect(&m_lists, &KeywordLists::copiesChanged, m_copiesLabel,
            [this](int copies) { m_copiesLabel->setText(QString::number(copies)); });
    return counter;
}

void KeywordListTab::focusEntryBox()
{
    m_entryBox->setFocus(Qt::OtherFocusReason);
}

bool KeywordListTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entryBox) {
        // Enter is consumed only when enterPressed reports it taken; otherwise it falls through to
        // the line edit.
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event)))
            return enterPressed();
        // Only a focus move inside the dialog empties the box: coming back from a message
        // box leaves a refused keyword there for correction.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_entryBox->clear();
        }
    } else if (watched == m_listBox) {
        // Delete passes the selection straight on, even when it is empty, and is always consumed.
        // The Remove button's path checks currentRow first.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            m_lists.remove(m_list, selectedRows(m_listBox));
            return true;
        }
    } else if (watched == m_copiesLabel) {
        // A left-button press steps with true and any other button with false. The release then
        // focuses the entry box with MouseFocusReason, which the FocusIn branch counts as a move
        // inside the dialog, so the box is emptied.
        if (event->type() == QEvent::MouseButtonPress)
            m_lists.stepCopies(static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton);
        else if (event->type() == QEvent::MouseButtonRelease)
            m_entryBox->setFocus(Qt::MouseFocusReason);
    }
    // Mouse presses and every event not consumed above still reach the base filter and the watched
    // widget.
    return QWidget::eventFilter(watched, event);
}

// Returns whether the key was taken: with an empty box it goes in as typed.
bool KeywordListTab::enterPressed()
{
    if (m_entryBox->text().isEmpty())
        return false;
    // The box shows the uppercased text, so a keyword that add refuses stays visible in the form
    // that was tried.
    const QString keyword = m_entryBox->text().toUpper();
    m_entryBox->setText(keyword);
    // The box is cleared only when add succeeds; the key counts as taken either way.
    if (m_lists.add(m_list, keyword))
        m_entryBox->clear();
    return true;
}

void KeywordListTab::removeSelected()
{
    // currentRow is -1 when there is no current item, so the button does nothing on an empty or
    // untouched list.
    if (m_listBox->currentRow() < 0)
        return;
    m_lists.remove(m_list, selectedRows(m_listBox));
    // The refocus with OtherFocusReason also empties the entry box through the FocusIn branch.
    m_entryBox->setFocus(Qt::OtherFocusReason);
}

void KeywordListTab::showEntries(int list)
{
    // Each tab on the same KeywordLists receives every listChanged, so the number check keeps a
    // tab from showing another tab's list.
    if (list != m_list)
        return;
    // This is a full rebuild, so any selection is lost after each change.
    m_listBox->clear();
    m_listBox->addItems(m_lists.entries(list));
}

} // namespace quellmark::kestrova
