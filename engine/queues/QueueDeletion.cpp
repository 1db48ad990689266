/*
 * Removes the selected rows of one queue, highest row first, deleting each entry's file from the
 * transmit directory before dropping it from QueueState.
 */
#include "engine/queues/QueueDeletion.h"

#include "engine/queues/QueueState.h"

#include <QFile>

#include <algorithm>
#include <functional>

namespace quellmark::kestrova {

namespace QueueDeletion {

void deleteSelected(QueueState &queues, const QString &transmitDirectory, int index, QList<int> rows)
{
    // Descending order keeps the lower rows valid after each removal; dropping duplicates stops a
    // row from being removed twice.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row == 0 && !queues.isIdle(index))
            return;
        const QString name = queues.entries(index).value(row);
        if (name.isEmpty())
            continue;
        QFile::remove(transmitDirectory + name);
        queues.remove(index, row);
    }
}

} // namespace QueueDeletion

} // namespace quellmark::kestrova
