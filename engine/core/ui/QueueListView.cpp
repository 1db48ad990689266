/*
 * A list view that passes the rows selected when Delete is pressed to its listeners and then
 * clears the selection; every other key goes to QListView.
 */
#include "engine/core/ui/QueueListView.h"

#include <QKeyEvent>

namespace quellmark::kestrova {

QueueListView::QueueListView(QWidget *parent)
    : QListView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void QueueListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Delete) {
        QListView::keyPressEvent(event);
        return;
    }
    // An empty selection still emits, with an empty list.
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    emit deletePressed(rows);
    clearSelection();
}

} // namespace quellmark::kestrova
