#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace quellmark::pellador {

// lstClients: one line per live connection that has identified, in connection id order.
// A line is added, replaced or removed as one row, so the cost of a logon does not grow
// with the number of clients and a view repaints only what changed.
class ClientListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Adds the connection's line, or replaces the one it showed.
    void setLine(int connectionId, const QString &line);
    void removeLine(int connectionId);
    void clear();
    QStringList stringList() const;

private:
    struct Row
    {
        int connectionId = 0;
        QString line;
    };

    // The row of connectionId, or where it would go.
    qsizetype rowOf(int connectionId) const;
    bool holds(qsizetype row, int connectionId) const;

    QList<Row> m_rows; // ordered by connection id
};

} // namespace quellmark::pellador
