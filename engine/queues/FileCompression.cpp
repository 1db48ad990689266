/*
 * Zips one file into the transmit directory and keeps the archive only when it is no larger than
 * the file. FileNames::freeName picks the archive name, so an existing archive with the same stem
 * gets a copy number instead of being overwritten. The source path is split at its last "/" into
 * the directory and the member name that ZipArchive::create takes.
 */
#include "engine/queues/FileCompression.h"

#include "common/ActivityLog.h"
#include "engine/queues/FileNames.h"
#include "engine/queues/NativeFiles.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/TransmitStatistics.h"
#include "engine/queues/ZipArchive.h"

#include <QFile>

namespace quellmark::kestrova {

FileCompression::FileCompression(const EngineConfig &settings, TransmitStatistics &statistics)
    : m_settings(settings)
    , m_statistics(statistics)
{
}

std::optional<QString> FileCompression::CompressFile(const QByteArray &source, const QString &name)
{
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString archive = FileNames::freeName(transmit, FileNames::FileNameStem(name) + QStringLiteral(".ZIP"));
    const QByteArray archivePath = QFile::encodeName(transmit + archive);
    // For a source with no "/", lastIndexOf gives -1, so memberStart is 0: the directory part is
    // empty and the whole source is the member.
    const qsizetype memberStart = source.lastIndexOf('/') + 1;
    const ZipStatus status = ZipArchive::create(archivePath, source.left(memberStart), {source.mid(memberStart)});
    if (!status.ok()) {
        WriteLog(QStringLiteral("CompressFile"), status.createErrorText());
        return std::nullopt;
    }
    const qint64 plain = NativeFiles::fileSize(source);
    const qint64 zipped = NativeFiles::fileSize(archivePath);
    // A 1000-byte file that zips to 1040 bytes is counted as 1000 in and 1000 out, so the
    // statistics show no saving for a file that is sent plain.
    if (zipped > plain) {
        m_statistics.countCompression(plain, plain);
        QFile::remove(transmit + archive);
        return std::nullopt;
    }
    m_statistics.countCompression(plain, zipped);
    return archive;
}

} // namespace quellmark::kestrova
