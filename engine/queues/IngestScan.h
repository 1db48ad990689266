#pragma once

#include "FileUtilities.h"

#include <QByteArray>
#include <QString>

class EngineSettings;
class KeywordLists;
struct RunTimeError;

// Empties the ingest directory one file per tick: waits until the writer has closed the
// file, unpacks zip archives, and sorts the rest by name with the keyword lists into the
// priority directories KvPri1 to KvPri10 and the block-compression directory KvPri11.
class IngestScan
{
public:
    IngestScan(const EngineSettings &settings, const KeywordLists &lists);

    // Once per tick: handles at most one file.
    void CheckForNewFiles();

    // Consecutive calls that ended in an error.
    qint32 LockFailures() const { return m_lockFailures; }

private:
    void handle(const QByteArray &path, const QString &name);
    void unzip(const QByteArray &path);
    bool discarded(const QString &name) const;
    bool makeCopies(const QByteArray &path, const QString &name);
    QString destination(const QString &name) const;
    void handleFailure(const RunTimeError &error, const QString &listedName);

    const EngineSettings &m_settings;
    const KeywordLists &m_lists;
    qint32 m_lockFailures = 0;
    CopyRetries m_copyRetries;
};
