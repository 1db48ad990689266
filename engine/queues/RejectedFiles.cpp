/*
 * Decides whether a product's size lets it be taken in, and moves refused files into the rejected
 * folder with a log line. sizeRefusal checks the configured limit before the block count, so an
 * oversized product gets the limit message. setAside creates the folder when it is missing and
 * picks a free name, so it never overwrites a file already there.
 */
#include "engine/queues/RejectedFiles.h"

#include "common/ActivityLog.h"
#include "common/wire/EmwinPacket.h"
#include "engine/queues/FileNames.h"
#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"
#include "common/PrintableText.h"
#include "engine/queues/QueueDirectories.h"

#include <QDir>
#include <QFile>

namespace quellmark::kestrova {

namespace RejectedFiles {

std::optional<QString> sizeRefusal(qint64 size, qint64 limit)
{
    if (size > limit)
        return QStringLiteral("%1 bytes, larger than the product size limit of %2 bytes").arg(size).arg(limit);
    // Rounds up. A size exactly three blocks long needs 3 blocks; one byte more needs 4.
    const qint64 blocks = (size + EmwinPacket::BlockSize - 1) / EmwinPacket::BlockSize;
    if (blocks > EmwinPacket::MaxBlockTotal)
        return QStringLiteral("%1 bytes in %2 blocks, more than the %3 blocks a packet header can count")
            .arg(size)
            .arg(blocks)
            .arg(EmwinPacket::MaxBlockTotal);
    return std::nullopt;
}

void setAside(const EngineConfig &settings, const QByteArray &path, const QString &source, const QString &why)
{
    const QString folder = QueueDirectories::rejected(settings);
    QDir().mkpath(folder);
    // The name is everything after the last '/'. It is appended straight to the folder text.
    const QString name = FileNames::freeName(folder, QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)));
    if (const int error = moveFile(path, QFile::encodeName(folder + name)))
        NativeFiles::throwErrno(error);
    WriteLog(source, printableText(why + QStringLiteral("; set aside as KvRejected/") + name));
}

} // namespace RejectedFiles

} // namespace quellmark::kestrova
