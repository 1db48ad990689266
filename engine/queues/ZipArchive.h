#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct zip;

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

// The zip archives of the engine, through libzip: the intake opens archives and extracts
// their members; compression writes new ones and reads them back.
class ZipArchive
{
public:
    // Writes a new archive at path holding the files named in members, read from directory
    // (ending in "/") and each stored under its own name, compressed at level 9. A path
    // already taken is refused; an archive that cannot be written leaves nothing at path.
    static ZipStatus create(const QByteArray &path, const QByteArray &directory, const QList<QByteArray> &members);

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // 0 when the archive was opened, otherwise libzip's error code.
    int open(const QByteArray &path);

    // Writes every member that is a plain file into directory (ending in "/") under the
    // last part of its stored name, never overwriting: a name already taken gets a copy
    // number. Folders, links and names that lead elsewhere ("..", absolute paths) never
    // reach outside directory. Extraction stops at data that cannot be read (a damaged
    // archive); members extracted before stay. Throws RunTimeError when a file cannot be
    // written.
    void extractTo(const QByteArray &directory);

    // Members of the open archive; -1 when none is open.
    qint64 memberCount() const;

    void close();

private:
    zip *m_archive = nullptr;
};
