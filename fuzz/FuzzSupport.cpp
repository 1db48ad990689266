/*
 * Helpers every fuzz target calls around its parse. The application object and the temporary
 * directory are function-local statics, so the first call creates them and they last until the
 * process exits. Raw libFuzzer bytes become a QByteArray. The write helper and fail end the
 * process with abort(), so libFuzzer records the input as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

void ensureApplication()
{
    // Returns early when an application already exists, so a second QCoreApplication is never
    // constructed.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so both must outlive it; they are static
    // for that reason.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

QString scratchDirectory()
{
    static QTemporaryDir directory;
    if (!directory.isValid())
        fail("no scratch directory");
    return directory.path();
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

std::pair<QByteArray, QByteArray> splitAtNul(const QByteArray &input)
{
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return {input, {}};
    // The NUL itself is dropped and any later NUL stays in the second half; for example,
    // "ab\0c\0d" gives "ab" and "c\0d".
    return {input.left(nul), input.mid(nul + 1)};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the input file");
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
