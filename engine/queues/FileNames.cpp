/*
 * Name helpers for the queues. Every name these helpers produce is cut to fit NAME_MAX bytes in
 * its encoded form.
 */
#include "engine/queues/FileNames.h"

#include "engine/queues/NativeFiles.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace quellmark::kestrova {

namespace FileNames {

namespace {

QString fitted(QString name, const QString &suffix)
{
    // The limit counts encoded bytes, not characters, and the cut falls before the suffix. For
    // example, an ASCII name of NAME_MAX bytes given ".12" loses its last three characters. An
    // empty name stops the loop.
    while (!name.isEmpty() && QFile::encodeName(name + suffix).size() > NAME_MAX)
        name.chop(1);
    return name + suffix;
}

} // namespace

QString FileNameStem(const QString &name)
{
    const qsizetype period = name.indexOf(u'.');
    return period < 0 ? name : name.left(period);
}

bool hasCopyNumber(const QString &name)
{
    if (name.count(u'.') < 2)
        return false;
    const QString number = name.mid(name.lastIndexOf(u'.') + 1);
    // "A.B.007" has a copy number. "A.TXT" has only one period, and "A.B." ends in nothing, so
    // neither has one.
    return !number.isEmpty() && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString withCopyNumber(const QString &name, int k)
{
    return fitted(name, u'.' + QString::number(k));
}

QString freeName(const QString &directory, const QString &name, const QStringList &taken)
{
    QString candidate = fitted(name, {});
    // The loop has no upper bound: it ends only at a candidate that exists nowhere in directory
    // and is not in taken.
    for (int k = 1; NativeFiles::exists(QFile::encodeName(directory + candidate)) || taken.contains(candidate); ++k)
        candidate = withCopyNumber(StripCopyNumber(candidate), k);
    return candidate;
}

} // namespace FileNames

} // namespace quellmark::kestrova
