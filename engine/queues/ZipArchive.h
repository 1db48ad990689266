#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct zip;

namespace quellmark::kestrova {

// The outcome of writing an archive: status 0 when it was written, otherwise libzip's
// error code with its text (and the system's reason where there is one).
struct ZipStatus
{
    int status = 0;
    QString reason;
    bool ok() const { return status == 0; }
    // The log line of an archive that could not be made.
    QString createErrorText() const
    {
        return QStringLiteral("Create Zip Error ") + QString::number(status) + QStringLiteral(": ") + reason;
    }
};

// What an extraction could not do.
struct ZipExtraction
{
    // One text per member that could not be read: its stored name and the reason.
    QStringList damaged;
    // The member at which the size limit stopped the extraction; none when it ran to the end.
    std::optional<QString> stoppedAt;

    bool complete() const { return damaged.isEmpty() && !stoppedAt; }
};

// The zip archives of the engine, through libzip: the intake opens archives and extracts
// their members; compression writes new ones and reads them back.
class ZipArchive
{
public:
    // Writes a new archive at path holding the files named in members, read from directory
    // (ending in "/") and each stored under its own name, compressed at level 9. A path
    // already taken is refused; an archive that cannot be written leaves nothing at path.
    // The archive appears at path only whole and flushed to the disk.
    static ZipStatus create(const QByteArray &path, const QByteArray &directory, const QList<QByteArray> &members);

    // libzip's text for one of its error codes.
    static QString errorText(int status);

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // 0 when the archive was opened, otherwise libzip's error code.
    int open(const QByteArray &path);

    // Writes every member that is a plain file into directory (ending in "/") under the
    // last part of its stored name, never overwriting: a name already taken gets a copy
    // number. Folders, links and names that lead elsewhere ("..", absolute paths) never
    // reach outside directory. A member whose data cannot be read is left out and the
    // rest still come out. The members together write at most sizeLimit bytes: the member
    // that would pass it is left out and extraction stops there, without inflating more
    // than the limit. A member appears only once written in full. Throws RunTimeError
    // when a file cannot be written.
    ZipExtraction extractTo(const QByteArray &directory, qint64 sizeLimit);

    // Members of the open archive; -1 when none is open.
    qint64 memberCount() const;

    void close();

private:
    zip *m_archive = nullptr;
};

} // namespace quellmark::kestrova
