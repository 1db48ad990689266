#pragma once

#include <QString>

namespace quellmark {

// Removes the copy number (".k") that the engine adds to keep a name unique in a
// directory: a name with two or more periods loses its last period and what follows.
QString StripCopyNumber(const QString &name);

} // namespace quellmark
