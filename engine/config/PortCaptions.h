#pragma once

#include <QString>

namespace quellmark::kestrova {

// How the settings dialog's port labels step when the operator clicks them.
namespace PortCaptions {

// Left button up, any other down; 1 to 8 and round again.
QString nextPort(const QString &caption, bool leftButton);
// Through the supported rates and back to the first; a rate set by hand stays.
QString nextBaud(const QString &caption);
// "1" becomes "2", anything else "1".
QString nextStopBits(const QString &caption);

} // namespace PortCaptions

} // namespace quellmark::kestrova
