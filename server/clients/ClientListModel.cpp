/*
 * Keeps connection rows sorted by id in a flat list, finds a row by binary search and tells views
 * about each single insert, change or removal.
 */
#include "server/clients/ClientListModel.h"

#include <algorithm>

namespace quellmark::pellador {

int ClientListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).line;
}

qsizetype ClientListModel::rowOf(int connectionId) const
{
    // lower_bound gives the first row whose id is not below connectionId; with ids 2 and 5, id 3
    // gives row 1, which is where it is inserted to keep the order.
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), connectionId,
                                     [](const Row &row, int id) { return row.connectionId < id; });
    return it - m_rows.cbegin();
}

bool ClientListModel::holds(qsizetype row, int connectionId) const
{
    return row < m_rows.size() && m_rows.at(row).connectionId == connectionId;
}

void ClientListModel::setLine(int connectionId, const QString &line)
{
    const qsizetype row = rowOf(connectionId);
    if (holds(row, connectionId)) {
        // An unchanged line emits nothing, so views do not repaint.
        if (m_rows.at(row).line == line)
            return;
        m_rows[row].line = line;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    beginInsertRows({}, int(row), int(row));
    m_rows.insert(row, {connectionId, line});
    endInsertRows();
}

void ClientListModel::removeLine(int connectionId)
{
    const qsizetype row = rowOf(connectionId);
    if (!holds(row, connectionId))
        return;
    beginRemoveRows({}, int(row), int(row));
    m_rows.removeAt(row);
    endRemoveRows();
}

void ClientListModel::clear()
{
    // An empty model skips the reset and its signals.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QStringList ClientListModel::stringList() const
{
    QStringList lines;
    lines.reserve(m_rows.size());
    for (const Row &row : m_rows)
        lines.append(row.line);
    return lines;
}

} // namespace quellmark::pellador
