/*
 * Builds the queue status window's rows, one per priority, pairing each queue's current length
 * with the daily maximum passed in.
 */
#include "engine/queues/QueueStatus.h"

namespace quellmark::kestrova {

namespace QueueStatus {

QList<QueueStatusRow> rows(const QueueState &queues, const std::array<qint32, QueueState::PriorityCount> &maxCount)
{
    QList<QueueStatusRow> rows;
    // Index 0 is shown as priority 1.
    for (int index = 0; index < QueueState::PriorityCount; ++index)
        rows.append({index + 1, queues.length(index), maxCount[size_t(index)]});
    return rows;
}

} // namespace QueueStatus

} // namespace quellmark::kestrova
