#pragma once

#include <QByteArray>

struct zip;

// The zip archives of the intake, through libzip: open an archive, extract its members,
// close it.
class ZipArchive
{
public:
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

    void close();

private:
    zip *m_archive = nullptr;
};
