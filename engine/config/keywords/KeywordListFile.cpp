/*
 * Reads and writes keyword list files as UTF-8 text. Reading accepts any of the three line-end
 * styles, and writing always ends each line with CR LF.
 */
#include "engine/config/keywords/KeywordListFile.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

namespace quellmark::kestrova {

namespace KeywordListFile {

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    // A file that ends with a line end gives a trailing empty string; KeywordLists::load drops
    // empty entries.
    return QString::fromUtf8(file.readAll()).split(lineEnd);
}

int writeLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // Opened with the C library so that a failure can be returned as errno; "wb" truncates an
    // existing file and turns off newline translation.
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return errno;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    // errno is captured before fclose, which may change it; a close failure is returned in place
    // of a write failure.
    const int writeError = errno;
    if (std::fclose(file) != 0)
        return errno;
    return written ? 0 : writeError;
}

} // namespace KeywordListFile

} // namespace quellmark::kestrova
