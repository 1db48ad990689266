#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractItemModel;

namespace quellmark::kestrova {

// What the settings dialog's Schedule tab may do with the schedule, handed down by the
// engine that owns it, so the dialog needs nothing from the rooms above it.
struct ScheduleEditing
{
    QAbstractItemModel *entries = nullptr;
    // False when the entry was refused (the operator has been told why).
    std::function<bool(const QString &)> add;
    // Removes the rows given, in any order, then saves.
    std::function<void(const QList<int> &)> remove;
    std::function<void()> save;
    // The sample line shown to the operator, in this station's paths.
    QString exampleEntry;
};

} // namespace quellmark::kestrova
