#include "IngestScan.h"

#include "CopiesEntry.h"
#include "EngineSettings.h"
#include "ErrorReport.h"
#include "FileNames.h"
#include "FileUtilities.h"
#include "KeywordLists.h"
#include "KeywordPattern.h"
#include "NativeFiles.h"
#include "QueueDirectories.h"
#include "RunTimeError.h"
#include "SystemErrors.h"
#include "ZipArchive.h"

#include <QFile>

#include <algorithm>

namespace {

// A file held open by its writer is reported after this many consecutive failed calls.
constexpr qint32 LockFailuresBeforeReport = 40;

const QString ZipPattern = QStringLiteral("*.ZI[S,P]*");
const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckForNewFiles");

bool matchesAny(const QString &name, const QStringList &keywords)
{
    return std::any_of(keywords.cbegin(), keywords.cend(),
                       [&](const QString &keyword) { return matchesPattern(name, keyword); });
}

} // namespace

IngestScan::IngestScan(const EngineSettings &settings, const KeywordLists &lists)
    : m_settings(settings)
    , m_lists(lists)
{
}

// The file is addressed by its name as listed, which on this file system may differ
// from the upper-case name it is sorted and passed on under.
void IngestScan::CheckForNewFiles()
{
    const QByteArray directory = QFile::encodeName(m_settings.ingestPath());
    if (directory.isEmpty())
        return;
    const std::optional<QByteArray> listed = NativeFiles::firstOrdinaryFile(directory);
    if (!listed)
        return;
    const QString listedName = QFile::decodeName(*listed);
    try {
        NativeFiles::requireClosedByWriter(directory + *listed);
        m_lockFailures = 0;
        handle(directory + *listed, listedName.toUpper());
    } catch (const RunTimeError &error) {
        handleFailure(error, listedName);
    }
}

void IngestScan::handle(const QByteArray &path, const QString &name)
{
    if (m_settings.unzipFiles() && matchesPattern(name, ZipPattern)) {
        unzip(path);
        return;
    }
    if (discarded(name)) {
        NativeFiles::removeFile(path);
        return;
    }
    if (!makeCopies(path, name))
        return;
    const QString directory = destination(name);
    if (!directory.isEmpty()
        && !CopyFile(path, QFile::encodeName(directory + FileNames::freeName(directory, name)), m_copyRetries))
        return;
    NativeFiles::removeFile(path);
}

// An archive that cannot be opened or read in full is deleted like any other archive;
// the members extracted are taken by later calls.
void IngestScan::unzip(const QByteArray &path)
{
    ZipArchive archive;
    if (archive.open(path) == 0)
        archive.extractTo(QFile::encodeName(m_settings.ingestPath()));
    archive.close();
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
    const QByteArray directory = QFile::encodeName(m_settings.ingestPath());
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

// The file stays where it is and the next call starts again with the first file listed.
void IngestScan::handleFailure(const RunTimeError &error, const QString &listedName)
{
    ++m_lockFailures;
    const QString path = m_settings.ingestPath() + listedName;
    if (error.number != SystemErrors::PermissionDenied && error.number != SystemErrors::PathFileAccess) {
        ReportError(error, Module, Location, QStringLiteral(" File Name: ") + path);
        return;
    }
    if (m_lockFailures <= LockFailuresBeforeReport)
        return;
    ReportError(error, Module, Location,
                QStringLiteral("A file in the ingest directory is locked and cannot be processed. \r\n File Name: ") + path
                    + QStringLiteral("\r\nCorrect this problem and restart Kestrova. "));
    m_lockFailures = 0;
}
