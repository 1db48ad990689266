#pragma once

#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"
#include "engine/queues/SetAsideFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

struct EngineConfig;
class KeywordLists;

// Empties the ingest directory one file per tick: waits until the writer has closed the
// file, unpacks zip archives, and sorts the rest by name with the keyword lists into the
// priority directories KvPri1 to KvPri10 and the block-compression directory KvPri11;
// a file that no list takes is deleted with a log line naming it.
// A file that cannot be taken yet (held by its writer, still changing, or failing) never
// holds back the files listed after it. Products too large to send and archives that
// cannot be read in full go to the rejected folder.
class IngestScan
{
public:
    IngestScan(const EngineConfig &settings, const KeywordLists &lists);

    // Once per tick: handles at most one file.
    void CheckForNewFiles();

    // The most consecutive calls in which one file still in the ingest directory failed.
    qint32 LockFailures() const;

private:
    // What the scan keeps of a file it could not take yet, by its listed name.
    struct WaitingFile
    {
        qint32 failures = 0; // consecutive calls that ended in an error for this file
        // For a file whose writer the system cannot test: its stamp as last seen, and since when.
        std::optional<NativeFiles::FileStamp> stamp;
        QDateTime stampSince;
    };

    // An entry that is no product file, and whether it has been logged yet.
    struct SkippedEntry
    {
        QDateTime firstSeen;
        bool logged = false;
    };

    bool take(const QByteArray &directory, const QByteArray &listed);
    bool closedByWriter(const QByteArray &path, const QByteArray &listed);
    bool unchangedForASecond(const QByteArray &path, WaitingFile &waiting);
    void countHeld(const RunTimeError &error, const QByteArray &path, WaitingFile &waiting);
    void handle(const QByteArray &path, const QString &name);
    void unzip(const QByteArray &path, const QString &name);
    bool discarded(const QString &name) const;
    bool makeCopies(const QByteArray &path, const QString &name);
    QString destination(const QString &name) const;
    void handleFailure(const RunTimeError &error, const QByteArray &path, const QByteArray &listed);
    void noteSkipped(const NativeFiles::Entry &entry);
    void forgetAllBut(const QSet<QByteArray> &listed);

    const EngineConfig &m_settings;
    const KeywordLists &m_lists;
    QHash<QByteArray, WaitingFile> m_waiting;
    QHash<QByteArray, SkippedEntry> m_skipped;
    SetAsideFiles m_failed;
    CopyRetries m_copyRetries;
};

} // namespace quellmark::kestrova
