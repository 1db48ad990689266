#pragma once

#include <QByteArray>

namespace quellmark::pellador {

// The ByteBlaster encoding: every byte complemented. Applying it twice gives the text back.
QByteArray InvertBytes(const QByteArray &text);

} // namespace quellmark::pellador
