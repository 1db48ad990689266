#include "engine/queues/BlockCompression.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/queues/NativeFiles.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueState.h"
#include "common/RunTimeError.h"
#include "engine/queues/TransmitStatistics.h"
#include "engine/queues/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace quellmark::kestrova {

namespace {

const QString Location = QStringLiteral("CompressBlock");
constexpr int MinutesPerDay = 24 * 60;
constexpr qint64 RecentlySentSeconds = 3600;

// A written archive counts only when it opens again with every member in it.
ZipStatus readBack(const QByteArray &path, qsizetype members)
{
    ZipArchive archive;
    if (const int status = archive.open(path))
        return {status, QStringLiteral("archive cannot be read back")};
    if (archive.memberCount() != members)
        return {ZIP_ER_INCONS, QStringLiteral("archive read back with members missing")};
    return {};
}

} // namespace

BlockCompression::BlockCompression(const EngineConfig &settings, QueueState &queues, TransmitStatistics &statistics)
    : m_settings(settings)
    , m_queues(queues)
    , m_statistics(statistics)
{
}

void BlockCompression::checkBlock()
{
    refreshCompressList();
    const qsizetype waiting = m_compressList.rowCount();
    if (waiting > 0 && m_settings.CompressNbrFiles <= double(waiting))
        CompressBlock();
}

void BlockCompression::refreshCompressList()
{
    const QString directory = QueueDirectories::priority(m_settings, QueueDirectories::BlockCompression);
    const QStringList names = QDir(directory).entryList(QDir::Files, QDir::Name);
    // An unchanged list keeps the operator's place in the dialog's view.
    if (names != m_compressList.stringList())
        m_compressList.setStringList(names);
}

void BlockCompression::CompressBlock()
{
    const QByteArray directory =
        QFile::encodeName(QueueDirectories::priority(m_settings, QueueDirectories::BlockCompression));
    QList<QByteArray> members;
    qint64 uncompressed = 0;
    const QStringList names = CompressList();
    for (const QString &name : names) {
        const QByteArray member = QFile::encodeName(name);
        if (!QFile::exists(QFile::decodeName(directory + member)))
            continue;
        members.append(member);
        uncompressed += NativeFiles::fileSize(directory + member);
    }
    if (members.isEmpty())
        return;

    const QDateTime minute = freeArchiveMinute();
    const QString archive = archiveName(minute);
    const QByteArray archivePath = QFile::encodeName(QueueDirectories::transmit(m_settings) + archive);
    ZipStatus status = ZipArchive::create(archivePath, directory, members);
    if (status.ok())
        status = readBack(archivePath, members.size());
    if (!status.ok()) {
        QFile::remove(QFile::decodeName(archivePath));
        WriteLog(Location, status.createErrorText());
        return;
    }
    m_lastMinute = minute;
    m_queues.append(blockQueueIndex(), archive);
    m_statistics.countCompression(uncompressed, NativeFiles::fileSize(archivePath));
    for (auto member = members.crbegin(); member != members.crend(); ++member) {
        try {
            NativeFiles::removeFile(directory + *member);
        } catch (const RunTimeError &error) {
            ReportError(error, QStringLiteral("frmMain"), Location, {});
        }
    }
    refreshCompressList();
}

QString BlockCompression::archiveName(const QDateTime &minute)
{
    return QStringLiteral("Comp") + minute.toString(QStringLiteral("HHmm")) + QStringLiteral(".ZIP");
}

// Receivers keep files by the name in the packet header, where a copy number never
// reaches: so a second block of the same minute, or one whose name is still queued, lies
// in the transmit directory or was sent within the hour (before a restart too), takes
// the next minute whose name is free.
QDateTime BlockCompression::freeArchiveMinute() const
{
    QStringList queued;
    for (int index = 0; index < QueueState::PriorityCount; ++index)
        queued += m_queues.entries(index);
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString sent = QueueDirectories::sent(m_settings);
    const QDateTime now = Clock::current().now();
    const auto sentLately = [&](const QString &name) {
        const QFileInfo file(sent + name);
        return file.exists() && file.lastModified() > now.addSecs(-RecentlySentSeconds);
    };
    QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    if (m_lastMinute.isValid() && minute <= m_lastMinute)
        minute = m_lastMinute.addSecs(60);
    for (int tried = 0; tried < MinutesPerDay; ++tried, minute = minute.addSecs(60)) {
        const QString name = archiveName(minute);
        if (!queued.contains(name, Qt::CaseInsensitive) && !QFile::exists(transmit + name) && !sentLately(name))
            return minute;
    }
    // Every name of the day is taken: the archive cannot be made and the files wait.
    return minute;
}

// A stored block priority outside 1 to 10 sends blocks at the lowest priority.
int BlockCompression::blockQueueIndex() const
{
    const int priority = m_settings.CompressBlockPri;
    return (priority >= 1 && priority <= QueueState::PriorityCount ? priority : QueueState::PriorityCount) - 1;
}

} // namespace quellmark::kestrova
