#pragma once

#include <QList>
#include <QString>

namespace quellmark::kestrova {

class QueueState;

// The operator's Delete key on a queue view: the selected entries leave the queue and
// their files leave the transmit directory.
namespace QueueDeletion {

// rows: the selected entries of queue index (0 to 9), in any order. Works from the last
// entry up and stops at the head while it is being sent (its file has already left the
// transmit directory); an idle head goes like any other entry. An entry goes even when
// its file cannot be deleted: the purge removes that file later.
void deleteSelected(QueueState &queues, const QString &transmitDirectory, int index, QList<int> rows);

} // namespace QueueDeletion

} // namespace quellmark::kestrova
