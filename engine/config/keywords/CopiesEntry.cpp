/*
 * Builds and reads the copies list's text form, keyword + " | C=" + count, so the list can store
 * plain strings and still give back each entry's count.
 */
#include "engine/config/keywords/CopiesEntry.h"

#include "common/TextValues.h"

#include <algorithm>
#include <climits>

namespace quellmark::kestrova {

QString CopiesEntry::text() const
{
    return keyword + QStringLiteral(" | C=") + QString::number(count);
}

CopiesEntry CopiesEntry::parse(const QString &entry)
{
    const qsizetype bar = entry.indexOf(QStringLiteral(" |"));
    const qsizetype marker = entry.indexOf(QStringLiteral("C="));
    // mid(marker + 2) starts right after the two characters of "C="; with no marker the count is
    // 0.
    const double count = marker < 0 ? 0.0 : TextValues::leadingNumber(entry.mid(marker + 2));
    // The parsed number is clamped to the int range before the conversion, so a count such as
    // C=99999999999 becomes INT_MAX.
    return {bar < 0 ? entry : entry.left(bar), int(std::clamp(count, double(INT_MIN), double(INT_MAX)))};
}

} // namespace quellmark::kestrova
