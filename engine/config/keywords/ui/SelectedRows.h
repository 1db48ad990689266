#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QList>

namespace quellmark::kestrova {

// The rows the operator has selected in a list box, in selection order.
inline QList<int> selectedRows(const QAbstractItemView *listBox)
{
    QList<int> rows;
    for (const QModelIndex &index : listBox->selectionModel()->selectedIndexes())
        rows.append(index.row());
    return rows;
}

} // namespace quellmark::kestrova
