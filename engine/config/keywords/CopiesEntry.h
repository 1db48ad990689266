#pragma once

#include <QString>

namespace quellmark::kestrova {

// An entry of the copies list: a keyword and the number of times a matching file is sent,
// written keyword + " | C=" + count (for instance "SAHOUS | C=3").
struct CopiesEntry
{
    QString keyword;
    int count = 0;

    QString text() const;
    // The keyword is the text before the first " |", the count the number after the
    // first "C=" (0 when there is none).
    static CopiesEntry parse(const QString &entry);
};

} // namespace quellmark::kestrova
