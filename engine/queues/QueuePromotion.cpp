#include "engine/queues/QueuePromotion.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/queues/FileCompression.h"
#include "engine/queues/FileNames.h"
#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"
#include "common/PrintableText.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/RejectedFiles.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QFile>

#include <algorithm>

namespace quellmark::kestrova {

namespace {

// A file still held by another program is waited for, at most this often per call.
constexpr int MaxRetries = 20;
constexpr int RetryPauseMs = 100;

const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckForNewPriFiles");

void reportFailure(const RunTimeError &error, const QString &listedName)
{
    ReportError(error, Module, Location, QStringLiteral(" File Name: ") + printableText(listedName));
}

} // namespace

QueuePromotion::QueuePromotion(const EngineConfig &settings, QueueState &queues, FileCompression &compression)
    : m_settings(settings)
    , m_queues(queues)
    , m_compression(compression)
{
}

void QueuePromotion::CheckForNewPriFiles()
{
    const bool anyHeld = std::any_of(m_heldDeletions.cbegin(), m_heldDeletions.cend(),
                                     [](const std::optional<HeldDeletion> &held) { return held.has_value(); });
    if (!anyHeld)
        m_retries = 0;
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        if (m_heldDeletions[size_t(index)])
            retryDeletion(index);
        else
            promote(index);
    }
}

// A file that cannot be copied into KvXmit is neither queued nor deleted: it stays in
// its priority directory, set aside for a while so that the files after it go on. While
// its source is held the copy is tried again at later calls, and the queued file it
// replaces is removed only once.
void QueuePromotion::promote(int index)
{
    const QByteArray directory = QFile::encodeName(QueueDirectories::priority(m_settings, index + 1));
    SetAsideFiles &failed = m_failed[size_t(index)];
    if (!failed.isEmpty()) {
        failed.forgetVanished();
        m_undeletable[size_t(index)].removeIf([](const auto &file) { return !NativeFiles::exists(file.key()); });
    }
    const QDateTime now = Clock::current().now();
    const bool keepOrder = m_waitingForSpace[size_t(index)];
    const std::optional<QByteArray> listed = NativeFiles::firstOrdinaryFile(
        directory, [&](const QByteArray &name) { return !keepOrder && failed.isResting(directory + name, now); });
    if (!listed)
        return;
    const QByteArray source = directory + *listed;
    if (keepOrder && failed.isResting(source, now))
        return;
    if (queuedBefore(index, source))
        return;
    const QString listedName = QFile::decodeName(*listed);
    const QString arrived = listedName.toUpper();
    CopyRetries &retries = m_copyRetries[size_t(index)];
    if (!retries.isWaitingFor(source) && refused(index, source, listedName))
        return;

    const int replacedRow = m_settings.OverWrite[index] ? sameProductRow(index, arrived) : -1;
    if (replacedRow >= 0 && !retries.isWaitingFor(source))
        removeReplaced(index, replacedRow, arrived);
    const std::optional<QString> name = copyIntoTransmit(index, source, listedName);
    if (!name)
        return;
    m_waitingForSpace[size_t(index)] = false;
    failed.forget(source);
    if (replacedRow >= 0)
        m_queues.replace(index, replacedRow, *name);
    else
        m_queues.append(index, *name);
    deleteSource(index, source, listedName);
}

// A source queued already whose deletion failed: while it is the same file, only the
// deletion is tried again, and a failure only sets it aside once more. A file written
// anew under its name is a new product.
bool QueuePromotion::queuedBefore(int index, const QByteArray &source)
{
    QHash<QByteArray, NativeFiles::FileStamp> &undeletable = m_undeletable[size_t(index)];
    const auto it = undeletable.constFind(source);
    if (it == undeletable.cend())
        return false;
    SetAsideFiles &failed = m_failed[size_t(index)];
    const bool sameFile = NativeFiles::stampOf(source) == *it;
    if (sameFile) {
        try {
            NativeFiles::removeFile(source);
        } catch (const RunTimeError &) {
            failed.setAside(source, Clock::current().now());
            return true;
        }
    }
    undeletable.erase(it);
    failed.forget(source);
    return sameFile;
}

// A product too large to send goes to the rejected folder instead of the queue.
bool QueuePromotion::refused(int index, const QByteArray &source, const QString &listedName)
{
    const std::optional<QString> refusal =
        RejectedFiles::sizeRefusal(NativeFiles::fileSize(source), m_settings.MaxProductSize);
    if (!refusal)
        return false;
    try {
        RejectedFiles::setAside(m_settings, source, Location,
                                QStringLiteral("Refused ") + listedName.toUpper() + QStringLiteral(": ") + *refusal);
    } catch (const RunTimeError &error) {
        setAsideFailed(index, error, source, listedName);
    }
    return true;
}

// Reported the first time; while the file keeps failing it only rests, longer each time.
void QueuePromotion::setAsideFailed(int index, const RunTimeError &error, const QByteArray &source,
                                    const QString &listedName)
{
    if (m_failed[size_t(index)].setAside(source, Clock::current().now()))
        reportFailure(error, listedName);
}

// The name under which the file now lies in the transmit directory: its archive, or the
// plain file when compression is off, does not pay or cannot be done. None while the copy
// waits for the source's holder or when it failed. A copy that waits goes on plain, so
// that the file is compressed and counted only once.
std::optional<QString> QueuePromotion::copyIntoTransmit(int index, const QByteArray &source, const QString &listedName)
{
    CopyRetries &retries = m_copyRetries[size_t(index)];
    const QString arrived = listedName.toUpper();
    if (m_settings.CompressPri[index] && !retries.isWaitingFor(source)) {
        if (std::optional<QString> archive = m_compression.CompressFile(source, arrived))
            return archive;
    }
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString name = FileNames::freeName(transmit, arrived);
    try {
        if (!CopyFile(source, QFile::encodeName(transmit + name), retries))
            return std::nullopt;
    } catch (const RunTimeError &error) {
        m_waitingForSpace[size_t(index)] = failedForSpace(error);
        setAsideFailed(index, error, source, listedName);
        return std::nullopt;
    }
    return name;
}

void QueuePromotion::retryDeletion(int index)
{
    const HeldDeletion held = *m_heldDeletions[size_t(index)];
    if (Clock::current().now() < held.nextAttempt)
        return;
    m_heldDeletions[size_t(index)].reset();
    deleteSource(index, held.source, held.listedName);
}

// A source held by another program is tried again at a later call while the shared
// budget lasts. A source that still cannot be deleted is reported once and set aside.
void QueuePromotion::deleteSource(int index, const QByteArray &source, const QString &listedName)
{
    try {
        NativeFiles::removeFile(source);
    } catch (const RunTimeError &error) {
        const bool held = error.number == SystemErrors::PermissionDenied || error.number == SystemErrors::PathFileAccess;
        if (held && m_retries < MaxRetries) {
            ++m_retries;
            m_heldDeletions[size_t(index)] = HeldDeletion{source, listedName,
                                                          Clock::current().now().addMSecs(RetryPauseMs)};
            return;
        }
        if (const std::optional<NativeFiles::FileStamp> stamp = NativeFiles::stampOf(source))
            m_undeletable[size_t(index)].insert(source, *stamp);
        setAsideFailed(index, error, source, listedName);
    }
}

// The row of the first queued file of the same product, except a head that is being
// sent; -1 when there is none.
int QueuePromotion::sameProductRow(int index, const QString &name) const
{
    const QStringList queue = m_queues.entries(index);
    const int start = m_queues.isIdle(index) ? 0 : 1;
    const QString stem = FileNames::FileNameStem(name);
    for (int row = start; row < queue.size(); ++row) {
        if (FileNames::FileNameStem(queue[row]) == stem)
            return row;
    }
    return -1;
}

void QueuePromotion::removeReplaced(int index, int row, const QString &name)
{
    QFile::remove(QueueDirectories::transmit(m_settings) + m_queues.entries(index)[row]);
    WriteLog(QueueState::idleText(index),
             printableText(QStringLiteral("Overwrite ") + StripCopyNumber(name) + QStringLiteral(", newer file received")));
}

} // namespace quellmark::kestrova
