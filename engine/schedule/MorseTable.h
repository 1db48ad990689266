#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quellmark::kestrova {

// The station's Morse code table, read from KvMorse.txt beside the program: one line
// per character (ended by CR LF, LF or CR), the character in the first column and its code of dots and dashes
// padded with blanks to the next six columns.
class MorseTable
{
public:
    static constexpr int CodeColumns = 6;

    explicit MorseTable(const QString &text);
    // Throws RunTimeError when the file cannot be read.
    static MorseTable read(const QString &path);

    // The code of the first line that starts with character, blanks around it removed;
    // nothing when no line does.
    std::optional<QString> code(QChar character) const;
    // True when the line of character lacks some of its padding, as after an editor
    // stripped the trailing blanks: its code is what the line holds.
    bool isShortLine(QChar character) const;

private:
    const QString *lineOf(QChar character) const;

    QStringList m_lines;
};

} // namespace quellmark::kestrova
