#pragma once

#include "engine/queues/QueueState.h"

#include <QList>

#include <array>

namespace quellmark::kestrova {

// What the queue status window shows for one priority.
struct QueueStatusRow
{
    int queue = 0;               // the priority, 1 to 10
    qsizetype pending = 0;       // entries in its queue, the one being sent included
    qint32 maximumWaiting = 0;   // the longest the queue has been since midnight
};

namespace QueueStatus {

// One row per priority, 1 first, read afresh from the queues and the daily maxima.
QList<QueueStatusRow> rows(const QueueState &queues, const std::array<qint32, QueueState::PriorityCount> &maxCount);

} // namespace QueueStatus

} // namespace quellmark::kestrova
