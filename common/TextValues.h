#pragma once

#include <QString>

namespace quellmark {

// Stored settings are strings; these read them the way operators' hand edits expect.
namespace TextValues {

// The leading numeric part of a text ("12abc" is 12, "abc" is 0), blanks skipped.
double leadingNumber(const QString &text);

// True when the whole trimmed text is a number.
bool isNumeric(const QString &text);

// "0" and "False" are false; "1", "True" and any other non-zero number are true.
bool truthValue(const QString &text);

// Shortest decimal text of a number: 2.5 → "2.5", 50000 → "50000".
QString decimalText(double value);

// The same for a single-precision value, without the digits that float does not carry.
QString singleText(float value);

} // namespace TextValues

} // namespace quellmark
