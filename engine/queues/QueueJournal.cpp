#include "engine/queues/QueueJournal.h"

#include "common/ActivityLog.h"
#include "engine/queues/CrashLeftovers.h"
#include "engine/config/EngineConfig.h"
#include "engine/queues/FileNames.h"
#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/RejectedFiles.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>

namespace quellmark::kestrova {

namespace {

const QByteArray Heading = QByteArrayLiteral("KvJournal 2");
const QString Source = QStringLiteral("QueueJournal");

// A size a version 1 journal did not record.
constexpr qint64 Unrecorded = -1;

QByteArray encoded(const QString &name)
{
    return QUrl::toPercentEncoding(name);
}

QString decoded(const QByteArray &field)
{
    return QUrl::fromPercentEncoding(field);
}

qint64 recordedSize(const QList<QByteArray> &fields, qsizetype at)
{
    bool valid = false;
    const qint64 size = fields.value(at).toLongLong(&valid);
    return valid && size >= 0 ? size : Unrecorded;
}

// One file the journal names, with the size it had when it was recorded.
struct RecordedFile
{
    QString name;
    qint64 size = Unrecorded;
};

// What the journal recorded for one priority.
struct Recorded
{
    QList<RecordedFile> entries;
    RecordedFile sent; // no name unless the priority was sending its head
    qint32 block = 1;
};

using RecordedQueues = std::array<Recorded, QueueState::PriorityCount>;

RecordedQueues read(const QString &path)
{
    RecordedQueues recorded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return recorded;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        bool valid = false;
        const int index = fields.value(1).toInt(&valid) - 1;
        if (!valid || index < 0 || index >= QueueState::PriorityCount)
            continue;
        Recorded &queue = recorded[size_t(index)];
        if ((fields.size() == 3 || fields.size() == 4) && fields[0] == "Q") {
            queue.entries.append({decoded(fields[2]), recordedSize(fields, 3)});
        } else if ((fields.size() == 4 || fields.size() == 5) && fields[0] == "S") {
            queue.block = std::max(1, fields[2].toInt());
            queue.sent = {decoded(fields[3]), recordedSize(fields, 4)};
        }
    }
    return recorded;
}

// A name that stays inside its directory.
bool isFileIn(const QString &directory, const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral("..")
        && QFileInfo(directory + name).isFile();
}

// The size field of a journal line: the file's size, or nothing when it cannot be read.
QByteArray sizeField(const QString &path)
{
    const std::optional<NativeFiles::FileStamp> stamp = NativeFiles::stampOf(QFile::encodeName(path));
    return stamp ? ' ' + QByteArray::number(stamp->size) : QByteArray();
}

} // namespace

QueueJournal::QueueJournal(const EngineConfig &settings, QueueState &queues)
    : m_settings(settings)
    , m_queues(queues)
{
}

QString QueueJournal::path() const
{
    return m_settings.dataRoot() + u'/' + fileName();
}

void QueueJournal::restore()
{
    const RecordedQueues recorded = read(path());
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString sent = QueueDirectories::sent(m_settings);
    QSet<QString> queued;
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        const Recorded &queue = recorded[size_t(index)];
        QList<RecordedFile> entries = queue.entries;
        if (!queue.sent.name.isEmpty() && !entries.isEmpty()) {
            const QString head = entries.takeFirst().name;
            // A file in progress that the purge took is gone like any other.
            if (isWhole(sent, queue.sent.name, queue.sent.size)) {
                m_queues.append(index, head);
                m_queues.setSending(index, {head, queue.block, 0, queue.sent.name, queue.block});
            }
        }
        for (const RecordedFile &entry : std::as_const(entries)) {
            if (!queued.contains(entry.name) && isWhole(transmit, entry.name, entry.size)) {
                m_queues.append(index, entry.name);
                queued.insert(entry.name);
            }
        }
    }

    // Files the journal does not name (promoted just before a crash) go last, oldest first.
    // Only names the engine gives are taken: never a hidden file or a crash's leftover.
    QFileInfoList unnamed;
    for (const QFileInfo &file : QDir(transmit).entryInfoList(QDir::Files)) {
        if (!queued.contains(file.fileName()) && !CrashLeftovers::isLeftover(file.fileName()))
            unnamed.append(file);
    }
    std::sort(unnamed.begin(), unnamed.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return std::pair(a.lastModified(), a.fileName()) < std::pair(b.lastModified(), b.fileName());
    });
    for (const QFileInfo &file : std::as_const(unnamed))
        m_queues.append(QueueState::PriorityCount - 1, file.fileName());
    m_restored = true;
    save(false);
}

// A file the journal names is taken when it is still there at the size recorded. One cut
// short by a power cut is kept in the rejected folder, never sent.
bool QueueJournal::isWhole(const QString &directory, const QString &name, qint64 recordedSize) const
{
    if (!isFileIn(directory, name))
        return false;
    const QByteArray path = QFile::encodeName(directory + name);
    const qint64 size = NativeFiles::fileSize(path);
    if (recordedSize == Unrecorded || size == recordedSize)
        return true;
    const QString why = QStringLiteral("Refused %1: %2 bytes where %3 were queued").arg(name).arg(size).arg(recordedSize);
    try {
        RejectedFiles::setAside(m_settings, path, Source, why);
    } catch (const RunTimeError &error) {
        WriteLog(Source, why + QStringLiteral("; cannot be set aside: ") + error.description);
    }
    return false;
}

void QueueJournal::saveIfChanged()
{
    if (m_restored && !(m_saved && m_savedRevision == m_queues.revision()))
        save(false);
}

void QueueJournal::saveAtStop(bool nextBlocks)
{
    if (m_restored)
        save(nextBlocks);
}

// The fill file as queued: its inserted name, with a copy number or as its archive.
bool QueueJournal::isFill(const QString &name) const
{
    const QString inserted = QFileInfo(m_settings.FillFilePriPath).fileName().toUpper();
    const QString queued = StripCopyNumber(name);
    return !inserted.isEmpty()
        && (queued == inserted || queued == FileNames::FileNameStem(inserted) + QStringLiteral(".ZIP"));
}

QByteArray QueueJournal::text(bool nextBlocks) const
{
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString sent = QueueDirectories::sent(m_settings);
    QByteArray lines = Heading + '\n';
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        const QByteArray priority = QByteArray::number(index + 1);
        const QueueState::Sending &sending = m_queues.sending(index);
        const QString &sentName = sending.sentName;
        QStringList entries = m_queues.entries(index);
        if (!m_queues.isIdle(index) && !sentName.isEmpty() && !entries.isEmpty()) {
            const QString head = entries.takeFirst();
            if (!isFill(head)) {
                const qint32 block = nextBlocks ? sending.nextBlock : 1;
                lines += "S " + priority + ' ' + QByteArray::number(block) + ' ' + encoded(sentName)
                    + sizeField(sent + sentName) + '\n';
                lines += "Q " + priority + ' ' + encoded(head) + '\n';
            }
        }
        for (const QString &name : std::as_const(entries)) {
            if (!isFill(name))
                lines += "Q " + priority + ' ' + encoded(name) + sizeField(transmit + name) + '\n';
        }
    }
    return lines;
}

// A journal that cannot be written leaves the last one in place; the failure is logged
// once, and every later change tries again.
void QueueJournal::save(bool nextBlocks)
{
    const QByteArray contents = text(nextBlocks);
    if (m_saved && contents == m_savedText) {
        m_savedRevision = m_queues.revision();
        return;
    }
    if (const int error = replaceFile(QFile::encodeName(path()), contents)) {
        if (!m_failureLogged)
            WriteLog(Source, QStringLiteral("Cannot write ") + path() + QStringLiteral(": ")
                                 + SystemErrors::textForErrno(error) + QStringLiteral("; the last journal is kept"));
        m_failureLogged = true;
        m_saved = false;
        return;
    }
    m_savedText = contents;
    m_savedRevision = m_queues.revision();
    m_saved = true;
    m_failureLogged = false;
}

} // namespace quellmark::kestrova
