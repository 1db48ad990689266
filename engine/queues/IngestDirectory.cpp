/*
 * Creates the ingest directory when it is missing and gives it a mode that lets its group write
 * and makes new entries take the directory's group. It then logs the result with that group's
 * name, or logs the error when creation or the mode change fails.
 */
#include "engine/queues/IngestDirectory.h"

#include "common/ActivityLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::kestrova {

namespace IngestDirectory {

namespace {

const QString Source = QStringLiteral("Kestrova");
// Group may write; set-group-ID, so that every product dropped there belongs to the group.
constexpr mode_t SharedMode = S_ISGID | S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH;

// Falls back to the numeric group id when the group database has no entry for it.
QString groupName(gid_t gid)
{
    const group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

void createIfMissing(const QString &path)
{
    const QString directory = QDir::cleanPath(path);
    // An empty path, or a directory that already exists, is left as it is, so only a directory
    // this call creates gets SharedMode.
    if (directory.isEmpty() || QFileInfo(directory).isDir())
        return;
    const QByteArray native = QFile::encodeName(directory);
    // chmod sets the exact bits after mkpath, because mkpath's own mode is reduced by the process
    // umask. Only the last path component receives SharedMode.
    if (!QDir().mkpath(directory) || chmod(native.constData(), SharedMode) != 0) {
        WriteLog(Source, QStringLiteral("Cannot create the ingest directory %1: %2")
                             .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    struct stat status {};
    // When stat fails, the log names the process's effective group instead.
    const gid_t gid = stat(native.constData(), &status) == 0 ? status.st_gid : getegid();
    WriteLog(Source, QStringLiteral("Created the ingest directory %1, writable for the group %2")
                         .arg(directory, groupName(gid)));
}

} // namespace IngestDirectory

} // namespace quellmark::kestrova
