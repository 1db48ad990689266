#pragma once

#include <QByteArray>
#include <QQueue>

// Packets received from the feed and not yet served, oldest first, in plain form.
using PendingQueue = QQueue<QByteArray>;
