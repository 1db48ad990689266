#include "ZipArchive.h"

#include "FileNames.h"
#include "NativeFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

constexpr unsigned DosDirectoryAttribute = 0x10;

bool isPlainFile(zip *archive, zip_uint64_t index, const QString &storedName)
{
    if (storedName.endsWith(u'/') || storedName.endsWith(u'\\'))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        return type == 0 || type == S_IFREG;
    }
    return (attributes & DosDirectoryAttribute) == 0;
}

QString lastPart(const QString &storedName)
{
    const qsizetype cut = std::max(storedName.lastIndexOf(u'/'), storedName.lastIndexOf(u'\\'));
    const QString part = storedName.mid(cut + 1);
    return part == QStringLiteral(".") || part == QStringLiteral("..") ? QString() : part;
}

// Copies the member's data to fd: 0 when done, -1 when the archive's data is damaged,
// otherwise the errno of a write failure.
int copyMember(zip_file_t *member, int fd)
{
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(member, buffer, sizeof buffer);
        if (got < 0)
            return -1;
        if (got == 0)
            return 0;
        if (const int error = NativeFiles::writeAll(fd, buffer, got))
            return error;
    }
}

ZipStatus statusOf(zip_error_t *error)
{
    return {zip_error_code_zip(error), QString::fromLocal8Bit(zip_error_strerror(error))};
}

// Hands each member to the archive; libzip reads the files when the archive is closed.
ZipStatus addMembers(zip *archive, const QByteArray &directory, const QList<QByteArray> &members)
{
    for (const QByteArray &member : members) {
        zip_source_t *source = zip_source_file(archive, (directory + member).constData(), 0, 0);
        const zip_int64_t index = source ? zip_file_add(archive, member.constData(), source, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            return statusOf(zip_get_error(archive));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0)
            return statusOf(zip_get_error(archive));
    }
    return {};
}

} // namespace

ZipStatus ZipArchive::create(const QByteArray &path, const QByteArray &directory, const QList<QByteArray> &members)
{
    int code = 0;
    zip *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const ZipStatus status = statusOf(&error);
        zip_error_fini(&error);
        return status;
    }
    ZipStatus status = addMembers(archive, directory, members);
    if (status.ok() && zip_close(archive) == 0)
        return {};
    if (status.ok())
        status = statusOf(zip_get_error(archive));
    zip_discard(archive);
    return status;
}

ZipArchive::~ZipArchive()
{
    close();
}

int ZipArchive::open(const QByteArray &path)
{
    close();
    int error = 0;
    m_archive = zip_open(path.constData(), ZIP_RDONLY, &error);
    return m_archive ? 0 : (error ? error : ZIP_ER_INTERNAL);
}

void ZipArchive::extractTo(const QByteArray &directory)
{
    if (!m_archive)
        return;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *stored = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!stored)
            return;
        const QString storedName = QString::fromUtf8(stored);
        const QString name = lastPart(storedName);
        if (name.isEmpty() || !isPlainFile(m_archive, zip_uint64_t(index), storedName))
            continue;

        zip_file_t *member = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
        if (!member)
            return;
        QByteArray temporary;
        const int fd = NativeFiles::createTemporary(directory, &temporary);
        if (fd < 0) {
            const int error = errno;
            zip_fclose(member);
            NativeFiles::throwErrno(error);
        }
        int result = copyMember(member, fd);
        if (zip_fclose(member) != 0 && result == 0)
            result = -1;
        if (::close(fd) != 0 && result == 0)
            result = errno;
        const QString target = FileNames::freeName(QFile::decodeName(directory), name);
        if (result == 0 && ::rename(temporary.constData(), (directory + QFile::encodeName(target)).constData()) != 0)
            result = errno;
        if (result != 0)
            ::unlink(temporary.constData());
        if (result < 0)
            return;
        if (result > 0)
            NativeFiles::throwErrno(result);
    }
}

qint64 ZipArchive::memberCount() const
{
    return m_archive ? qint64(zip_get_num_entries(m_archive, 0)) : -1;
}

void ZipArchive::close()
{
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
}
