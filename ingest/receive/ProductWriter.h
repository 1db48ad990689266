#pragma once

#include "ingest/receive/ProductAssembly.h"
#include "ingest/receive/ReceiveLog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quellmark::ingest {

// Puts finished products into the engine's ingest directory, each in one step: written to a
// staging file first (in the spool directory, which must be on the same file system, or as a
// hidden file in the ingest directory when it is not), its time set to its "/FD" date, then
// renamed under its name. A name still waiting there gets a copy number (".1", ".2") and is
// never overwritten. While the directory is missing, unwritable or full, products wait in
// order and are tried again every few seconds; nothing is dropped. Products still waiting at
// shutdown stay in the spool, under a name that keeps their own, for the next start.
class ProductWriter
{
public:
    using Written = std::function<void(const QString &path)>;

    static constexpr int RetryMs = 5000;

    ProductWriter(QString ingestPath, QString spoolPath, ReceiveLog log, Written written = {});
    // Staging files outside the spool are removed, never left as strays.
    ~ProductWriter();

    void write(const AssembledProduct &product);
    // At start-up: products a previous run left waiting in the spool are written first.
    void resumeSpool();
    // At shutdown: every product still waiting is kept in the spool, with one log line.
    void keepWaiting();

    // Products that wait for the ingest directory.
    qsizetype waiting() const { return m_pending.size(); }

    // A plain file name: no path separator, no "..", no leading dot, no control character,
    // not empty.
    static bool isPlainFileName(const QString &name);

private:
    struct Pending
    {
        AssembledProduct product;
        QString staged; // the staging file, once written
    };

    void writePending();
    QString deliver(Pending &pending, QString *error);
    QString stage(const AssembledProduct &product, const QString &directory, const QString &pattern,
                  QString *error) const;
    QString stageInSpool(const AssembledProduct &product, QString *error);
    bool inSpool(const QString &path) const;
    void scheduleRetry();

    QString m_ingestPath;
    QString m_spoolPath;
    ReceiveLog m_log;
    Written m_written;
    QList<Pending> m_pending;
    qint64 m_staged = 0; // staging files written to the spool, numbering them
    bool m_failing = false;
    bool m_retryScheduled = false;
    QObject m_retryContext;
};

} // namespace quellmark::ingest
