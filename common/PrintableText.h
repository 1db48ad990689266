#pragma once

#include <QString>

namespace quellmark {

// Text with every control character (CR, LF, TAB and the rest) replaced by "_": for file
// names, which may hold any of them, on their way into a packet header or a log line,
// where they would break the fixed layout or split the line.
QString printableText(QString text);

} // namespace quellmark
