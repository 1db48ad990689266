#include "engine/queues/IngestScan.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/config/keywords/CopiesEntry.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/queues/FileNames.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/queues/KeywordPattern.h"
#include "common/PrintableText.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/RejectedFiles.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"
#include "engine/queues/ZipArchive.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace quellmark::kestrova {

namespace {

// A file held open by its writer is reported after this many consecutive failed calls.
constexpr qint32 LockFailuresBeforeReport = 40;
// A file whose writer cannot be tested is taken once it has kept its stamp this long.
constexpr qint64 UnchangedMs = 1000;
// An entry that is no product file is mentioned once it has stayed this long, so that the
// hidden files writers rename into place a moment later never reach the log.
constexpr qint64 SkippedNoticeMs = 60000;

const QString ZipPattern = QStringLiteral("*.ZI[S,P]*");
const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckForNewFiles");

bool matchesAny(const QString &name, const QStringList &keywords)
{
    return std::any_of(keywords.cbegin(), keywords.cend(),
                       [&](const QString &keyword) { return matchesPattern(name, keyword); });
}

QString describe(NativeFiles::EntryKind kind)
{
    switch (kind) {
    case NativeFiles::EntryKind::Hidden:
        return QStringLiteral("a hidden file");
    case NativeFiles::EntryKind::Folder:
        return QStringLiteral("a folder");
    case NativeFiles::EntryKind::Link:
        return QStringLiteral("a link");
    case NativeFiles::EntryKind::Pipe:
        return QStringLiteral("a pipe");
    default:
        return QStringLiteral("not an ordinary file");
    }
}

} // namespace

IngestScan::IngestScan(const EngineConfig &settings, const KeywordLists &lists)
    : m_settings(settings)
    , m_lists(lists)
{
}

qint32 IngestScan::LockFailures() const
{
    qint32 most = 0;
    for (const WaitingFile &waiting : m_waiting)
        most = std::max(most, waiting.failures);
    return most;
}

// Files are taken in listing order; one that cannot be taken yet is passed over for the
// next. The listing is read only as far as the file taken.
void IngestScan::CheckForNewFiles()
{
    const QByteArray directory = QFile::encodeName(m_settings.ingestDirectory());
    if (directory.isEmpty())
        return;
    const QDateTime now = Clock::current().now();
    QSet<QByteArray> listed;
    NativeFiles::DirectoryListing listing(directory);
    while (const std::optional<NativeFiles::Entry> entry = listing.next()) {
        listed.insert(entry->name);
        if (entry->kind != NativeFiles::EntryKind::Ordinary)
            noteSkipped(*entry);
        else if (!m_failed.isResting(directory + entry->name, now) && take(directory, entry->name))
            return;
    }
    // An empty directory changes nothing, not even what is known of earlier failures.
    if (!listed.isEmpty())
        forgetAllBut(listed);
}

// True when the call has spent its turn on the file: handled, or failed in the attempt.
// The file is addressed by its name as listed, which on this file system may differ from
// the upper-case name it is sorted and passed on under.
bool IngestScan::take(const QByteArray &directory, const QByteArray &listed)
{
    const QByteArray path = directory + listed;
    try {
        if (!closedByWriter(path, listed))
            return false;
        handle(path, QFile::decodeName(listed).toUpper());
        m_waiting.remove(listed);
        m_failed.forget(path);
    } catch (const RunTimeError &error) {
        handleFailure(error, path, listed);
    }
    return true;
}

// A file held open by another process waits, and is reported when it stays held. A file
// whose writer the system cannot test (one that belongs to another user) is taken once its
// size and times have stayed the same for a second.
bool IngestScan::closedByWriter(const QByteArray &path, const QByteArray &listed)
{
    WaitingFile &waiting = m_waiting[listed];
    try {
        if (NativeFiles::testClosedByWriter(path) == NativeFiles::WriterTest::Closed)
            return true;
    } catch (const RunTimeError &error) {
        if (!SystemErrors::isHeldFile(error.number))
            throw;
        countHeld(error, path, waiting);
        return false;
    }
    return unchangedForASecond(path, waiting);
}

bool IngestScan::unchangedForASecond(const QByteArray &path, WaitingFile &waiting)
{
    const QDateTime now = Clock::current().now();
    const std::optional<NativeFiles::FileStamp> stamp = NativeFiles::stampOf(path);
    if (!stamp || !waiting.stamp || *stamp != *waiting.stamp) {
        waiting.stamp = stamp;
        waiting.stampSince = now;
        return false;
    }
    return waiting.stampSince.msecsTo(now) >= UnchangedMs;
}

void IngestScan::countHeld(const RunTimeError &error, const QByteArray &path, WaitingFile &waiting)
{
    if (++waiting.failures <= LockFailuresBeforeReport)
        return;
    ReportError(error, Module, Location,
                QStringLiteral("A file in the ingest directory is locked and cannot be processed. \r\n File Name: ")
                    + printableText(QFile::decodeName(path)) + QStringLiteral("\r\nCorrect this problem and restart Kestrova. "));
    waiting.failures = 0;
}

void IngestScan::handle(const QByteArray &path, const QString &name)
{
    if (m_settings.UnZipFiles && matchesPattern(name, ZipPattern)) {
        unzip(path, name);
        return;
    }
    if (discarded(name)) {
        NativeFiles::removeFile(path);
        return;
    }
    if (const std::optional<QString> refusal =
            RejectedFiles::sizeRefusal(NativeFiles::fileSize(path), m_settings.MaxProductSize)) {
        RejectedFiles::setAside(m_settings, path, Location, QStringLiteral("Refused ") + name + QStringLiteral(": ") + *refusal);
        return;
    }
    if (!makeCopies(path, name))
        return;
    const QString directory = destination(name);
    if (!directory.isEmpty()
        && !CopyFile(path, QFile::encodeName(directory + FileNames::freeName(directory, name)), m_copyRetries))
        return;
    NativeFiles::removeFile(path);
    // A product no list takes is lost to the station: the log keeps its name.
    if (directory.isEmpty())
        WriteLog(Location, printableText(QStringLiteral("Deleted ") + name + QStringLiteral(": no keyword list takes it")));
}

// Every member that can be read comes out and is taken by later calls. An archive that
// cannot be read in full, or whose members expand past the product size limit, is kept
// in the rejected folder; a complete one is deleted.
void IngestScan::unzip(const QByteArray &path, const QString &name)
{
    ZipArchive archive;
    if (const int status = archive.open(path)) {
        RejectedFiles::setAside(m_settings, path, Location,
                                QStringLiteral("Refused archive ") + name + QStringLiteral(": it cannot be read (")
                                    + ZipArchive::errorText(status) + u')');
        return;
    }
    const qint64 limit = m_settings.MaxProductSize;
    const ZipExtraction extraction = archive.extractTo(QFile::encodeName(m_settings.ingestDirectory()), limit);
    archive.close();
    for (const QString &member : extraction.damaged)
        WriteLog(Location, printableText(QStringLiteral("Damaged member of archive ") + name + QStringLiteral(", not extracted: ") + member));
    if (extraction.stoppedAt)
        RejectedFiles::setAside(m_settings, path, Location,
                                QStringLiteral("Refused archive ") + name + QStringLiteral(": extraction stopped at member ")
                                    + *extraction.stoppedAt + QStringLiteral(", past the product size limit of ")
                                    + QString::number(limit) + QStringLiteral(" bytes"));
    else if (!extraction.damaged.isEmpty())
        RejectedFiles::setAside(m_settings, path, Location,
                                QStringLiteral("Kept damaged archive ") + name + QStringLiteral(": ")
                                    + QString::number(extraction.damaged.size())
                                    + QStringLiteral(" member(s) could not be read"));
    else
        NativeFiles::removeFile(path);
}

bool IngestScan::discarded(const QString &name) const
{
    return matchesAny(StripCopyNumber(name), m_lists.entries(KeywordLists::DiscardList));
}

// A name that already ends in a copy number is never copied again, so that a copies
// keyword with wildcards, which also matches the copies' names, cannot copy without end.
// False while a copy waits for its held source: a later call handles the file again.
bool IngestScan::makeCopies(const QByteArray &path, const QString &name)
{
    if (FileNames::hasCopyNumber(name))
        return true;
    const QByteArray directory = QFile::encodeName(m_settings.ingestDirectory());
    for (const QString &entry : m_lists.entries(KeywordLists::CopiesList)) {
        const CopiesEntry copies = CopiesEntry::parse(entry);
        if (!matchesPattern(name, copies.keyword))
            continue;
        for (int k = 1; k < copies.count; ++k) {
            if (!CopyFile(path, directory + QFile::encodeName(FileNames::withCopyNumber(name, k)), m_copyRetries))
                return false;
        }
    }
    return true;
}

// The directory of the first list whose keyword matches: priorities 1 to 10 in order,
// the compress list last. Empty when no list matches.
QString IngestScan::destination(const QString &name) const
{
    const QString product = StripCopyNumber(name);
    for (int list = 0; list <= KeywordLists::CompressList; ++list) {
        if (matchesAny(product, m_lists.entries(list)))
            return QueueDirectories::priority(m_settings, list + 1);
    }
    return {};
}

// The file stays where it is, reported the first time it fails; it is set aside for a
// while so that the files after it go on.
void IngestScan::handleFailure(const RunTimeError &error, const QByteArray &path, const QByteArray &listed)
{
    ++m_waiting[listed].failures;
    if (m_failed.setAside(path, Clock::current().now()))
        ReportError(error, Module, Location, QStringLiteral(" File Name: ") + printableText(QFile::decodeName(path)));
}

void IngestScan::noteSkipped(const NativeFiles::Entry &entry)
{
    const QDateTime now = Clock::current().now();
    auto it = m_skipped.find(entry.name);
    if (it == m_skipped.end())
        it = m_skipped.insert(entry.name, SkippedEntry{now, false});
    SkippedEntry &skipped = *it;
    if (skipped.logged || skipped.firstSeen.msecsTo(now) < SkippedNoticeMs)
        return;
    skipped.logged = true;
    WriteLog(Location, printableText(QStringLiteral("Left alone in the ingest directory: ") + QFile::decodeName(entry.name)
                                     + QStringLiteral(", ") + describe(entry.kind) + QStringLiteral(", not a product file")));
}

// After a full listing: what is no longer listed is forgotten, so that a new file of the
// same name starts afresh.
void IngestScan::forgetAllBut(const QSet<QByteArray> &listed)
{
    const auto gone = [&](const QByteArray &name) { return !listed.contains(name); };
    m_waiting.removeIf([&](const auto &waiting) { return gone(waiting.key()); });
    m_skipped.removeIf([&](const auto &skipped) { return gone(skipped.key()); });
    m_failed.forgetVanished();
}

} // namespace quellmark::kestrova
