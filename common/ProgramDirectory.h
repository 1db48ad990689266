#pragma once

#include <QString>

namespace quellmark {

// The directory of the executable, without a trailing separator, unless the named
// environment variable (KESTROVA_DIR, PELLADOR_DIR) overrides it.
QString programDirectory(const char *overrideVariable);

} // namespace quellmark
