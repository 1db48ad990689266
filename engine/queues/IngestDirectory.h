#pragma once

#include <QString>

namespace quellmark::kestrova {

// The directory the receiving programs write their products into.
namespace IngestDirectory {

// Creates the directory when it is missing, with one log line. It is made writable for the
// engine's group (and new files in it belong to that group), so that receiving programs
// running under other accounts of the group can drop their products there. A directory
// that cannot be created is logged; the intake takes files once it exists.
void createIfMissing(const QString &path);

} // namespace IngestDirectory

} // namespace quellmark::kestrova
