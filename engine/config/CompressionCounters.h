#pragma once

#include <QString>

namespace quellmark::kestrova {

// How the settings dialog's block-compression labels step when the operator clicks them.
namespace CompressionCounters {

// Left button up, any other down, held within 0 to 100.
QString nextFileCount(const QString &caption, bool leftButton);
// Up by one, 10 round to 1; a stored value above 10 keeps growing, one below 1 climbs back.
QString nextBlockPriority(const QString &caption);

} // namespace CompressionCounters

} // namespace quellmark::kestrova
