#pragma once

#include <QByteArray>
#include <QString>

namespace quellmark {

// Edits the text of a settings file in the INI layout that QSettings reads, one value at a
// time, and leaves every other line as it stands: the operator's comments, blank lines,
// order, spacing and line ends. Keys are QSettings keys ("Software/Quellmark/.../Name"):
// the first segment is the section, the rest the key within it.
namespace IniText {

// The text with key set to value: its line rewritten in place (the spelling of the key and
// a comment after the value kept), or a new line after the section's last value, or a new
// section at the end.
QByteArray withValue(const QByteArray &text, const QString &key, const QString &value);

// The text without any line of key.
QByteArray withoutValue(const QByteArray &text, const QString &key);

// Value text as QSettings reads it back as exactly value.
QByteArray encodedValue(const QString &value);

} // namespace IniText

} // namespace quellmark
