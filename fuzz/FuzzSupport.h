#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>

// What every fuzz target shares: the application object some classes need, one scratch
// directory for the whole run, and the input as Qt sees bytes.
namespace FuzzSupport {

// Creates the QCoreApplication once for the process.
void ensureApplication();

// A directory of its own for this process, removed at exit; without a trailing "/".
QString scratchDirectory();

QByteArray bytes(const uint8_t *data, size_t size);

// Splits the input at its first NUL byte: the text before and the text after (empty when
// there is none).
std::pair<QByteArray, QByteArray> splitAtNul(const QByteArray &input);

// Writes bytes to path, replacing what was there; aborts when it cannot, since the target
// would otherwise test nothing.
void writeFile(const QString &path, const QByteArray &bytes);

// Stops the run with a message: the property checked after the parse did not hold.
[[noreturn]] void fail(const char *what);

} // namespace FuzzSupport
