#pragma once

#include <QByteArray>
#include <QQueue>

namespace quellmark::pellador {

// Packets received from the feed and not yet served, oldest first, in plain form.
using PendingQueue = QQueue<QByteArray>;

// The most packets the queue takes, about ten seconds of serving: a relay's burst fits,
// a flood of datagrams is dropped at the door instead of taking the memory.
constexpr qsizetype PendingCapacity = 1000;

} // namespace quellmark::pellador
