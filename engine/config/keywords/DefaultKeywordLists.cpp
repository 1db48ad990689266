/*
 * Seeds a station with the default keyword list files, taken from the application's Qt resources
 * under :/keywords/, but only when none of its list files exists. writeWhereNone checks for any
 * existing list first. It then writes each list file that has a matching resource and logs the
 * file names it wrote, or logs why a write failed.
 */
#include "engine/config/keywords/DefaultKeywordLists.h"

#include "common/ActivityLog.h"
#include "engine/config/keywords/KeywordLists.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace quellmark::kestrova {

namespace DefaultKeywordLists {

namespace {

const QString Source = QStringLiteral("Kestrova");

QString defaultFile(const QString &listFile)
{
    // The resource has the list file's own name, e.g. a list at <program dir>/KvList3.txt maps to
    // :/keywords/KvList3.txt.
    return QStringLiteral(":/keywords/") + QFileInfo(listFile).fileName();
}

bool anyListFile(const KeywordLists &lists)
{
    for (int list = 0; list < KeywordLists::ListCount; ++list) {
        if (QFileInfo::exists(lists.filePath(list)))
            return true;
    }
    return false;
}

// Written, not copied: a copy would keep the resource's read-only mode, and the settings
// dialog rewrites these files.
bool writeCopy(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    // The source must open, the target must open, the whole source must be written and the flush
    // must succeed; a short write counts as a failure.
    if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)
        && target.write(source.readAll()) == source.size() && target.flush())
        return true;
    WriteLog(Source, QStringLiteral("Cannot write the default keyword list %1: %2").arg(to, target.errorString()));
    return false;
}

} // namespace

bool writeWhereNone(const KeywordLists &lists)
{
    // A single existing list file means the station has lists of its own, so nothing is written
    // and none of its files is touched.
    if (anyListFile(lists))
        return false;
    QStringList written;
    for (int list = 0; list < KeywordLists::ListCount; ++list) {
        const QString path = lists.filePath(list);
        // A list without a shipped default is skipped, and its file stays absent.
        if (!QFile::exists(defaultFile(path)))
            continue;
        // Stops at the first failed write, so files written before it stay; writeCopy has already
        // logged that failure.
        if (!writeCopy(defaultFile(path), path))
            return false;
        written.append(QFileInfo(path).fileName());
    }
    WriteLog(Source, QStringLiteral("No keyword lists found: wrote the default lists %1 to %2")
                         .arg(written.join(QStringLiteral(", ")), QFileInfo(lists.filePath(0)).absolutePath()));
    return true;
}

} // namespace DefaultKeywordLists

} // namespace quellmark::kestrova
