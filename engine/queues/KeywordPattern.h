#pragma once

#include <QStringView>

namespace quellmark::kestrova {

// The keyword lists' wildcard match, always against the whole name and case-sensitive:
// "*" any run of characters, "?" one character, "#" one decimal digit, "[...]" one
// character of a list that may hold ranges (A-F), "[!...]" one character outside it.
// A pattern whose "[" is never closed matches no name.
bool matchesPattern(QStringView name, QStringView pattern);

} // namespace quellmark::kestrova
