#include "ingest/receive/ProductWriter.h"

#include "common/Clock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace quellmark::ingest {

namespace {

const QString Source = QStringLiteral("WriteProduct");
// Staging files in the ingest directory are hidden, which the engine's scan passes over.
const QString HiddenPattern = QStringLiteral(".rx-XXXXXX");
// In the spool the staging file keeps the product's name, so that a product still waiting
// at shutdown can be written at the next start, and a number that keeps the order in which
// one run staged its products. The random part comes last, where a name cannot hold it.
const QRegularExpression SpooledName(QStringLiteral("^rx-(\\d{10})-(.+)-[A-Za-z0-9]{6}$"));

QString spoolPattern(qint64 number, const QString &name)
{
    return QStringLiteral("rx-%1-%2-XXXXXX").arg(number, 10, 10, QChar(u'0')).arg(name);
}

QString withCopyNumber(const QString &name, int k)
{
    return k == 0 ? name : name + u'.' + QString::number(k);
}

enum class Move { Done, Taken, OtherFileSystem, Failed };

// Renames without replacing a file of that name.
Move moveInto(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot refuse to replace: the check and the rename are close
        // enough, since only this program writes products there.
        if (QFile::exists(to))
            return Move::Taken;
        result = std::rename(source.constData(), target.constData());
    }
    if (result == 0)
        return Move::Done;
    if (errno == EEXIST)
        return Move::Taken;
    return errno == EXDEV ? Move::OtherFileSystem : Move::Failed;
}

} // namespace

ProductWriter::ProductWriter(QString ingestPath, QString spoolPath, ReceiveLog log, Written written)
    : m_ingestPath(std::move(ingestPath))
    , m_spoolPath(std::move(spoolPath))
    , m_log(std::move(log))
    , m_written(std::move(written))
{
}

ProductWriter::~ProductWriter()
{
    for (const Pending &pending : std::as_const(m_pending)) {
        if (!pending.staged.isEmpty() && !inSpool(pending.staged))
            QFile::remove(pending.staged);
    }
}

bool ProductWriter::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(QStringLiteral("..")) || name.contains(u'/')
        || name.contains(u'\\'))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

void ProductWriter::write(const AssembledProduct &product)
{
    if (!isPlainFileName(product.name)) {
        m_log(Source, QStringLiteral("Refused file name \"%1\": not a plain file name").arg(product.name));
        return;
    }
    m_pending << Pending{product, {}};
    if (!m_retryScheduled)
        writePending();
}

void ProductWriter::resumeSpool()
{
    if (m_spoolPath.isEmpty())
        return;
    QFileInfoList files = QDir(m_spoolPath).entryInfoList({QStringLiteral("rx-*")}, QDir::Files);
    // In the order staged: runs follow each other in time, and within a run the number counts.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return std::pair(a.metadataChangeTime(), a.fileName()) < std::pair(b.metadataChangeTime(), b.fileName());
    });
    qsizetype found = 0;
    for (const QFileInfo &info : std::as_const(files)) {
        const QRegularExpressionMatch match = SpooledName.match(info.fileName());
        QFile file(info.filePath());
        if (!match.hasMatch() || !isPlainFileName(match.captured(2)) || !file.open(QIODevice::ReadOnly))
            continue;
        m_pending << Pending{{match.captured(2), info.lastModified().toUTC(), file.readAll()}, info.filePath()};
        ++found;
    }
    if (found == 0)
        return;
    m_log(Source, QStringLiteral("%1 products from the last run wait in %2").arg(found).arg(m_spoolPath));
    if (!m_retryScheduled)
        writePending();
}

void ProductWriter::keepWaiting()
{
    QStringList lost;
    for (Pending &pending : m_pending) {
        if (!pending.staged.isEmpty() && inSpool(pending.staged))
            continue;
        if (!pending.staged.isEmpty())
            QFile::remove(pending.staged);
        QString error;
        pending.staged = stageInSpool(pending.product, &error);
        if (pending.staged.isEmpty())
            lost << pending.product.name;
    }
    const qsizetype kept = m_pending.size() - lost.size();
    if (kept > 0)
        m_log(Source, QStringLiteral("%1 products wait in %2 for the next start").arg(kept).arg(m_spoolPath));
    if (!lost.isEmpty())
        m_log(Source, QStringLiteral("Lost at shutdown, no spool to keep them: %1").arg(lost.join(QStringLiteral(", "))));
    m_pending.clear();
}

// In order: a product that cannot be written holds back the ones after it, so that they
// arrive in the order they were received.
void ProductWriter::writePending()
{
    while (!m_pending.isEmpty()) {
        QString error;
        const QString target = deliver(m_pending.first(), &error);
        if (target.isEmpty()) {
            if (!m_failing)
                m_log(Source, QStringLiteral("Cannot write %1 into %2: %3. Products wait until it can be written.")
                                  .arg(m_pending.first().product.name, m_ingestPath, error));
            m_failing = true;
            scheduleRetry();
            return;
        }
        if (m_failing)
            m_log(Source, QStringLiteral("%1 takes products again").arg(m_ingestPath));
        m_failing = false;
        m_log(Source, QStringLiteral("Wrote %1, %2 bytes")
                          .arg(QFileInfo(target).fileName())
                          .arg(m_pending.takeFirst().product.bytes.size()));
        if (m_written)
            m_written(target);
    }
}

// The path written, or an empty one and the reason.
QString ProductWriter::deliver(Pending &pending, QString *error)
{
    // A staging file someone cleared away is written again.
    if (!pending.staged.isEmpty() && !QFileInfo::exists(pending.staged))
        pending.staged.clear();
    // Staged in the spool even while the ingest directory is away, so that a shutdown keeps it.
    if (pending.staged.isEmpty())
        pending.staged = stageInSpool(pending.product, error);
    if (!QFileInfo(m_ingestPath).isDir()) {
        *error = QStringLiteral("no such directory");
        return {};
    }
    if (pending.staged.isEmpty())
        pending.staged = stage(pending.product, m_ingestPath, HiddenPattern, error);
    if (pending.staged.isEmpty())
        return {};
    for (int k = 0;;) {
        const QString target = QDir(m_ingestPath).filePath(withCopyNumber(pending.product.name, k));
        switch (moveInto(pending.staged, target)) {
        case Move::Done:
            return target;
        case Move::Taken:
            ++k;
            break;
        case Move::OtherFileSystem: {
            const QString hidden = stage(pending.product, m_ingestPath, HiddenPattern, error);
            if (hidden.isEmpty())
                return {};
            QFile::remove(pending.staged);
            pending.staged = hidden;
            break;
        }
        case Move::Failed:
            *error = qt_error_string(errno);
            return {};
        }
    }
}

// A whole staging file with the product's date, or an empty path and the reason.
QString ProductWriter::stage(const AssembledProduct &product, const QString &directory, const QString &pattern,
                             QString *error) const
{
    QTemporaryFile file(QDir(directory).filePath(pattern));
    file.setAutoRemove(true);
    if (!file.open() || file.write(product.bytes) != product.bytes.size() || !file.flush()
        || !file.setFileTime(product.fileDate, QFileDevice::FileModificationTime)) {
        *error = file.errorString();
        return {};
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return {};
    }
    file.setAutoRemove(false);
    return file.fileName();
}

// An empty path when there is no spool or it cannot be written.
QString ProductWriter::stageInSpool(const AssembledProduct &product, QString *error)
{
    if (m_spoolPath.isEmpty() || !QDir().mkpath(m_spoolPath))
        return {};
    return stage(product, m_spoolPath, spoolPattern(++m_staged, product.name), error);
}

bool ProductWriter::inSpool(const QString &path) const
{
    return !m_spoolPath.isEmpty() && QFileInfo(path).absolutePath() == QDir(m_spoolPath).absolutePath();
}

void ProductWriter::scheduleRetry()
{
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    Clock::current().callAfter(RetryMs, &m_retryContext, [this] {
        m_retryScheduled = false;
        writePending();
    });
}

} // namespace quellmark::ingest
