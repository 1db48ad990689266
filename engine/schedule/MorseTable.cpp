/*
 * Holds the Morse table as its text lines and looks a character up by the first column, taking its
 * code from the six columns after it. read loads the file as Latin-1. It throws a RunTimeError
 * whose number tells a missing file from one that cannot be opened.
 */
#include "engine/schedule/MorseTable.h"

#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QFile>
#include <QRegularExpression>

namespace quellmark::kestrova {

namespace {

// A table saved by an editor that ends its lines in LF alone reads as well.
QStringList linesOf(const QString &text)
{
    // "\r\n" comes first in the alternation so that a CR LF pair splits once instead of leaving an
    // empty line between the two parts.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineEnd);
}

} // namespace

MorseTable::MorseTable(const QString &text)
    : m_lines(linesOf(text))
{
}

MorseTable MorseTable::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RunTimeError(QFile::exists(path) ? SystemErrors::PathFileAccess : SystemErrors::FileNotFound,
                           file.errorString() + QStringLiteral(": ") + path);
    return MorseTable(QString::fromLatin1(file.readAll()));
}

std::optional<QString> MorseTable::code(QChar character) const
{
    const QString *line = lineOf(character);
    if (!line)
        return std::nullopt;
    // Example: the line "A .-    " yields ".-", and a line holding only "E" yields an empty code.
    QString code = line->mid(1, CodeColumns);
    while (code.startsWith(u' '))
        code.remove(0, 1);
    while (code.endsWith(u' '))
        code.chop(1);
    return code;
}

bool MorseTable::isShortLine(QChar character) const
{
    const QString *line = lineOf(character);
    // A line such as "E ." still gives its code but is flagged, so the caller can report it.
    return line && line->size() < 1 + CodeColumns;
}

const QString *MorseTable::lineOf(QChar character) const
{
    for (const QString &line : m_lines) {
        // The lines are scanned on every lookup and the first match wins, so a later line for the
        // same character is never used.
        if (line.startsWith(character))
            return &line;
    }
    return nullptr;
}

} // namespace quellmark::kestrova
