/*
 * Lets views show the source's rows and changes as they are, while refusing every edit, insert,
 * remove, move and drop a view asks for.
 */
#include "engine/queues/ReadOnlyListModel.h"

namespace quellmark::kestrova {

Qt::ItemFlags ReadOnlyListModel::flags(const QModelIndex &index) const
{
    // Clearing these flags keeps views from offering editing or drag and drop. The overrides below
    // refuse any request that comes anyway, without calling the base class, so nothing reaches the
    // source.
    return QIdentityProxyModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

bool ReadOnlyListModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

bool ReadOnlyListModel::setItemData(const QModelIndex &, const QMap<int, QVariant> &)
{
    return false;
}

bool ReadOnlyListModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyListModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyListModel::moveRows(const QModelIndex &, int, int, const QModelIndex &, int)
{
    return false;
}

bool ReadOnlyListModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}

} // namespace quellmark::kestrova
