#include "engine/core/FolderPurger.h"

#include "common/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellmark::kestrova {

namespace {
constexpr int PurgeIntervalMs = 60 * 1000;
}

FolderPurger::FolderPurger(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(PurgeIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FolderPurger::purgeNow);
}

void FolderPurger::takeFolder()
{
    m_folders.append({m_pendingFolder, m_pendingHours});
}

void FolderPurger::start()
{
    m_timer.start();
}

void FolderPurger::purgeNow()
{
    const QDateTime now = Clock::current().now();
    for (const Folder &folder : std::as_const(m_folders)) {
        // A limit of zero or less would empty the queues at once: treat it as "keep".
        if (folder.hours <= 0)
            continue;
        const QDateTime oldest = now.addMSecs(-qint64(double(folder.hours) * 3600.0 * 1000.0));
        const QFileInfoList files = QDir(folder.path).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            // A received product keeps the date its sender gave it, which can be far older
            // than its arrival: it also has to have lain here that long (every copy, rename
            // and stamp that brings a file into a folder sets its change time).
            if (file.lastModified() < oldest && file.metadataChangeTime() < oldest)
                QFile::remove(file.absoluteFilePath());
        }
    }
}

} // namespace quellmark::kestrova
