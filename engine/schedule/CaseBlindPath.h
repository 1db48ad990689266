#pragma once

#include <QString>

namespace quellmark::kestrova {

// Schedule entries are kept in lower case, while the station's directories and files
// carry capitals. A path is therefore looked up the way a case-blind file system would:
// each part that does not exist as written is matched, ignoring case, against the names
// of its directory.
namespace CaseBlindPath {

// The existing path that path names ignoring case, as far as one exists; the parts
// after the first one that matches nothing stay as written.
QString resolve(const QString &path);

} // namespace CaseBlindPath

} // namespace quellmark::kestrova
