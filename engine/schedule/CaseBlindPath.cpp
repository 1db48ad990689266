/*
 * Resolves a path one part at a time against the real file system. A part that exists as written
 * is kept. Otherwise it takes the first entry of its directory, in name order, that equals it
 * ignoring case. From the first part that matches nothing, that part and the rest are appended
 * unchanged.
 */
#include "engine/schedule/CaseBlindPath.h"

#include <QDir>
#include <QFileInfo>

namespace quellmark::kestrova {

namespace CaseBlindPath {

QString resolve(const QString &path)
{
    // For an absolute path such as "/srv/q/a.txt" the first part is empty, so the lookups at the
    // root go to "/". A relative path's first part is kept without any check.
    const QStringList parts = path.split(u'/');
    QString resolved = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString directory = resolved.isEmpty() ? QStringLiteral("/") : resolved;
        QString name = part;
        // Empty parts, from doubled or trailing slashes, are kept without a lookup. Hidden and
        // system entries are listed too, so they can match.
        if (!part.isEmpty() && !QFileInfo::exists(directory + u'/' + part)) {
            const QStringList found = QDir(directory).entryList({}, QDir::AllEntries | QDir::Hidden | QDir::System,
                                                                QDir::Name);
            const auto match = std::find_if(found.cbegin(), found.cend(), [&](const QString &entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (match == found.cend()) {
                // Example: in "/srv/Q/missing/x", if "missing" has no match, the result keeps
                // "missing/x" exactly as typed.
                resolved += u'/' + parts.sliced(i).join(u'/');
                return resolved;
            }
            name = *match;
        }
        resolved += u'/' + name;
    }
    return resolved;
}

} // namespace CaseBlindPath

} // namespace quellmark::kestrova
