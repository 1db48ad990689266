#include "QueueJournal.h"

#include "ActivityLog.h"
#include "EngineSettings.h"
#include "QueueDirectories.h"
#include "QueueState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

const QByteArray Heading = QByteArrayLiteral("KvJournal 1");

QByteArray encoded(const QString &name)
{
    return QUrl::toPercentEncoding(name);
}

QString decoded(const QByteArray &field)
{
    return QUrl::fromPercentEncoding(field);
}

// What the journal recorded for one priority.
struct Recorded
{
    QStringList entries;
    QString sentName; // empty unless the priority was sending its head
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
        if (fields.size() == 3 && fields[0] == "Q") {
            queue.entries.append(decoded(fields[2]));
        } else if (fields.size() == 4 && fields[0] == "S") {
            queue.block = std::max(1, fields[2].toInt());
            queue.sentName = decoded(fields[3]);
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

} // namespace

QueueJournal::QueueJournal(const EngineSettings &settings, QueueState &queues)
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
        QStringList entries = queue.entries;
        if (!queue.sentName.isEmpty() && !entries.isEmpty()) {
            const QString head = entries.takeFirst();
            // A file in progress that the purge took is gone like any other.
            if (isFileIn(sent, queue.sentName)) {
                m_queues.append(index, head);
                m_queues.setSending(index, {head, queue.block, 0});
                m_queues.PriorityFile[size_t(index)] = queue.sentName;
                m_queues.PriorityBlock[size_t(index)] = queue.block;
            }
        }
        for (const QString &name : std::as_const(entries)) {
            if (!queued.contains(name) && isFileIn(transmit, name)) {
                m_queues.append(index, name);
                queued.insert(name);
            }
        }
    }

    // Files the journal does not name (promoted just before a crash) go last, oldest first.
    QFileInfoList unnamed;
    for (const QFileInfo &file : QDir(transmit).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!queued.contains(file.fileName()))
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

void QueueJournal::save(bool nextBlocks)
{
    QByteArray text = Heading + '\n';
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        const QByteArray priority = QByteArray::number(index + 1);
        const QString &sentName = m_queues.PriorityFile[size_t(index)];
        if (!m_queues.isIdle(index) && !sentName.isEmpty()) {
            const qint32 block = nextBlocks ? m_queues.PriorityBlock[size_t(index)] : 1;
            text += "S " + priority + ' ' + QByteArray::number(block) + ' ' + encoded(sentName) + '\n';
        }
        for (const QString &name : m_queues.entries(index))
            text += "Q " + priority + ' ' + encoded(name) + '\n';
    }
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // Told once; every later change tries again.
        if (!m_failureLogged)
            WriteLog(QStringLiteral("QueueJournal"), QStringLiteral("Cannot write ") + path() + QStringLiteral(": ")
                                                         + file.errorString());
        m_failureLogged = true;
        m_saved = false;
        return;
    }
    m_savedRevision = m_queues.revision();
    m_saved = true;
    m_failureLogged = false;
}
