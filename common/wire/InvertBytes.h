#pragma once

#include <QByteArray>

namespace quellmark {

// The ByteBlaster encoding: every byte complemented. Applying it twice gives the text back.
QByteArray InvertBytes(const QByteArray &text);

} // namespace quellmark
