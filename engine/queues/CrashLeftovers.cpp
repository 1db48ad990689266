/*
 * Deletes, at start-up, the files a crash left half-written in the queue directories and in the
 * ingest directory. remove lists each directory through NativeFiles, collects the matching names,
 * and deletes them only after the listing has ended, writing one log line for each file it
 * removes. In the transmit directory, isLeftover also accepts the archive library's unfinished
 * archive names. Everywhere else, only the engine's own temporary names count.
 */
#include "engine/queues/CrashLeftovers.h"

#include "common/ActivityLog.h"
#include "engine/queues/NativeFiles.h"
#include "common/PrintableText.h"
#include "engine/queues/QueueDirectories.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace quellmark::kestrova {

namespace CrashLeftovers {

namespace {

// Queued names are upper case, so a lower-case letter in the library's six random
// characters tells its file from a product's extension.
bool isUnfinishedArchive(const QString &name)
{
    // Matches ".ZIP", then an optional copy number such as ".3", then a period and six letters or
    // digits at the end of the name; the ".ZIP" part is case-sensitive.
    static const QRegularExpression pattern(QStringLiteral("\\.ZIP(\\.[0-9]+)?\\.([A-Za-z0-9]{6})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const QString random = match.captured(2);
    // A suffix with no lower-case letter does not count: "A.ZIP.123456" matches the pattern, with
    // group 2 "123456", but is kept.
    return std::any_of(random.cbegin(), random.cend(), [](QChar c) { return c.isLower(); });
}

} // namespace

bool isLeftover(const QString &name)
{
    // The temporary-name test works on the file system's bytes, and the archive test works on the
    // decoded text.
    return NativeFiles::isTemporaryName(QFile::encodeName(name)) || isUnfinishedArchive(name);
}

void remove(const EngineConfig &settings)
{
    const QString transmit = QueueDirectories::transmit(settings);
    // Extraction in the ingest directory writes its members under temporary names too.
    QStringList directories = QueueDirectories::all(settings);
    if (!settings.ingestDirectory().isEmpty())
        directories.append(settings.ingestDirectory());
    for (const QString &directory : std::as_const(directories)) {
        const QByteArray nativeDirectory = QFile::encodeName(directory);
        NativeFiles::DirectoryListing listing(nativeDirectory);
        QList<QByteArray> leftovers;
        while (const std::optional<NativeFiles::Entry> entry = listing.next()) {
            // The archive-name test applies only where the directory string equals the transmit
            // path exactly as QueueDirectories spells it.
            const bool leftover = directory == transmit ? isLeftover(QFile::decodeName(entry->name))
                                                        : NativeFiles::isTemporaryName(entry->name);
            // Folders are never removed, even under a temporary-looking name.
            if (leftover && entry->kind != NativeFiles::EntryKind::Folder)
                leftovers.append(entry->name);
        }
        for (const QByteArray &name : std::as_const(leftovers)) {
            const QString path = QFile::decodeName(nativeDirectory + name);
            // A removal that fails is passed over without a log line, so the file is tried again
            // at the next start-up.
            if (QFile::remove(path))
                WriteLog(QStringLiteral("Start-up"),
                         printableText(QStringLiteral("Removed ") + path + QStringLiteral(", left unfinished by a crash")));
        }
    }
}

} // namespace CrashLeftovers

} // namespace quellmark::kestrova
