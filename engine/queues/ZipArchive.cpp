/*
 * Wraps libzip for writing new archives from files on disk and for extracting archives into a
 * directory. create builds the archive in a temporary file in the target's directory. It moves
 * that file into place only after libzip's close succeeds, and removes the temporary on any
 * failure. An opened archive lives in m_archive until close, a new open or destruction discards
 * it. extractTo walks members in index order and skips folders, links and unusable names. It
 * copies each member into its own temporary file under one shared byte budget, and renames it to a
 * free name only when the whole copy succeeded.
 */
#include "engine/queues/ZipArchive.h"

#include "engine/queues/FileNames.h"
#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace quellmark::kestrova {

namespace {

// For any system other than Unix, this bit of the external attributes marks a folder.
constexpr unsigned DosDirectoryAttribute = 0x10;

bool isPlainFile(zip *archive, zip_uint64_t index, const QString &storedName)
{
    // Names ending in either separator are folder entries, whatever their attributes say.
    if (storedName.endsWith(u'/') || storedName.endsWith(u'\\'))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // A member whose attributes cannot be read is treated as not plain and skipped.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        // Unix entries keep the file mode in the upper 16 bits. A mode with no type bits counts as
        // a plain file; links, folders and devices do not.
        const mode_t type = (attributes >> 16) & S_IFMT;
        return type == 0 || type == S_IFREG;
    }
    return (attributes & DosDirectoryAttribute) == 0;
}

QString lastPart(const QString &storedName)
{
    // lastIndexOf gives -1 when a separator is absent, so cut + 1 is 0 and the whole name is kept.
    // "../etc/a.txt" and "C:\x\a.txt" both become "a.txt".
    const qsizetype cut = std::max(storedName.lastIndexOf(u'/'), storedName.lastIndexOf(u'\\'));
    const QString part = storedName.mid(cut + 1);
    // An empty result makes extractTo skip the member, so no name can resolve to the directory
    // itself or its parent.
    return part == QStringLiteral(".") || part == QStringLiteral("..") ? QString() : part;
}

// How the copy of one member ended.
struct MemberCopy
{
    enum Outcome { Done, Damaged, PastLimit, WriteFailed } outcome = Done;
    qint64 bytes = 0;
    int writeError = 0;
};

// Copies the member's data to fd, at most limit bytes: what is read past the limit is
// never written, so an archive that inflates without end costs no more than the limit.
MemberCopy copyMember(zip_file_t *member, int fd, qint64 limit)
{
    // The member is read in 64 KiB chunks, and each chunk is checked against the limit before it
    // is written.
    char buffer[65536];
    MemberCopy copy;
    for (;;) {
        const zip_int64_t got = zip_fread(member, buffer, sizeof buffer);
        if (got < 0) {
            copy.outcome = MemberCopy::Damaged;
            return copy;
        }
        if (got == 0)
            return copy;
        // A chunk that would cross the limit is not written in part. With a limit of 100000, the
        // first 65536 bytes are written, and the next 65536 stop the copy with bytes at 65536.
        if (copy.bytes + got > limit) {
            copy.outcome = MemberCopy::PastLimit;
            return copy;
        }
        if (const int error = NativeFiles::writeAll(fd, buffer, got)) {
            copy.outcome = MemberCopy::WriteFailed;
            copy.writeError = error;
            return copy;
        }
        copy.bytes += got;
    }
}

ZipStatus statusOf(zip_error_t *error)
{
    // Pairs libzip's error code with its message text.
    return {zip_error_code_zip(error), QString::fromLocal8Bit(zip_error_strerror(error))};
}

// Hands each member to the archive; libzip reads the files when the archive is closed.
ZipStatus addMembers(zip *archive, const QByteArray &directory, const QList<QByteArray> &members)
{
    for (const QByteArray &member : members) {
        zip_source_t *source = zip_source_file(archive, (directory + member).constData(), 0, 0);
        const zip_int64_t index = source ? zip_file_add(archive, member.constData(), source, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            // When zip_file_add fails, the source still belongs to the caller, so it is freed
            // here. On success the archive owns it.
            if (source)
                zip_source_free(source);
            return statusOf(zip_get_error(archive));
        }
        // Deflate at level 9 is set member by member.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0)
            return statusOf(zip_get_error(archive));
    }
    return {};
}

// libzip's error with the system's reason.
ZipStatus systemFailure(int status, int error)
{
    // Used where a system call, not libzip, failed. It gives libzip's text for status followed by
    // strerror's text for error.
    return {status, ZipArchive::errorText(status) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
}

} // namespace

// The archive is written under a hidden temporary name, where the archive library's own
// half-written file lands beside it, and committed under its name once whole: a crash
// part-way never leaves a truncated archive under a name that could be queued.
ZipStatus ZipArchive::create(const QByteArray &path, const QByteArray &directory, const QList<QByteArray> &members)
{
    // An existing path is refused before anything is written, so create never replaces an archive.
    if (NativeFiles::exists(path))
        return {ZIP_ER_EXISTS, errorText(ZIP_ER_EXISTS)};
    QByteArray temporary;
    // Only the name is reserved here. The descriptor is closed, and libzip reopens the file by
    // name with ZIP_TRUNCATE.
    const int fd = NativeFiles::createTemporary(directoryOf(path), &temporary);
    if (fd < 0)
        return systemFailure(ZIP_ER_OPEN, errno);
    ::close(fd);
    int code = 0;
    zip *archive = zip_open(temporary.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        ::unlink(temporary.constData());
        return {code, errorText(code)};
    }
    ZipStatus status = addMembers(archive, directory, members);
    if (status.ok() && zip_close(archive) == 0) {
        // A nonzero result from commitFile is reported as a write failure with its system reason.
        if (const int error = commitFile(temporary, path))
            return systemFailure(ZIP_ER_WRITE, error);
        return {};
    }
    // If the members were added but zip_close failed, the reason is read from the archive before
    // zip_discard frees it without writing.
    if (status.ok())
        status = statusOf(zip_get_error(archive));
    zip_discard(archive);
    ::unlink(temporary.constData());
    return status;
}

QString ZipArchive::errorText(int status)
{
    zip_error_t error;
    // A temporary error object turns a bare code into libzip's text and is released straight
    // after.
    zip_error_init_with_code(&error, status);
    const QString text = statusOf(&error).reason;
    zip_error_fini(&error);
    return text;
}

ZipArchive::~ZipArchive()
{
    close();
}

int ZipArchive::open(const QByteArray &path)
{
    // Any archive already open is discarded first, so one object can open archives in turn.
    close();
    int error = 0;
    m_archive = zip_open(path.constData(), ZIP_RDONLY, &error);
    // A null archive with no code set is still reported as a failure, as ZIP_ER_INTERNAL.
    return m_archive ? 0 : (error ? error : ZIP_ER_INTERNAL);
}

ZipExtraction ZipArchive::extractTo(const QByteArray &directory, qint64 sizeLimit)
{
    ZipExtraction extraction;
    // With no archive open, the result lists no damage and no stop.
    if (!m_archive)
        return extraction;
    // left is the byte budget that every member's inflated bytes draw from, in index order.
    qint64 left = sizeLimit;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *stored = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!stored) {
            // Members are numbered from 1 in this text.
            extraction.damaged.append(QStringLiteral("member %1: %2").arg(index + 1).arg(zip_strerror(m_archive)));
            continue;
        }
        const QString storedName = QString::fromUtf8(stored);
        const QString name = lastPart(storedName);
        // Members reduced to an empty name, and members that are not plain files, are skipped
        // without a damage entry.
        if (name.isEmpty() || !isPlainFile(m_archive, zip_uint64_t(index), storedName))
            continue;

        // A member that says it is larger than what is left is not even started. What it
        // says is not trusted though: the copy counts what it really inflates.
        zip_stat_t declared;
        zip_stat_init(&declared);
        if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &declared) == 0 && (declared.valid & ZIP_STAT_SIZE)
            && declared.size > zip_uint64_t(std::max<qint64>(left, 0))) {
            extraction.stoppedAt = storedName;
            return extraction;
        }
        zip_file_t *member = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
        if (!member) {
            extraction.damaged.append(storedName + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(m_archive)));
            continue;
        }
        QByteArray temporary;
        const int fd = NativeFiles::createTemporary(directory, &temporary);
        if (fd < 0) {
            // errno is saved before zip_fclose can change it, and the member is closed before the
            // throw.
            const int error = errno;
            zip_fclose(member);
            NativeFiles::throwErrno(error);
        }
        MemberCopy copy = copyMember(member, fd, left);
        // The reason is read now, because zip_fclose releases the member.
        const QString damage = QString::fromLocal8Bit(zip_file_strerror(member));
        // A failure that libzip reports only at close turns an otherwise full copy into a damaged
        // one.
        if (zip_fclose(member) != 0 && copy.outcome == MemberCopy::Done)
            copy.outcome = MemberCopy::Damaged;
        // A failing close of the descriptor turns a full copy into a write failure carrying that
        // errno.
        if (::close(fd) != 0 && copy.outcome == MemberCopy::Done)
            copy = {MemberCopy::WriteFailed, copy.bytes, errno};
        // The free name is chosen in the target directory at this point. Members that share a last
        // part come out side by side with copy numbers.
        const QString target = FileNames::freeName(QFile::decodeName(directory), name);
        if (copy.outcome == MemberCopy::Done
            && ::rename(temporary.constData(), (directory + QFile::encodeName(target)).constData()) != 0)
            copy = {MemberCopy::WriteFailed, copy.bytes, errno};
        // Any copy that did not finish is removed, so it leaves no partial file behind.
        if (copy.outcome != MemberCopy::Done)
            ::unlink(temporary.constData());

        // Inflating is the cost, so a member that failed part-way counts against the limit too.
        left -= copy.bytes;
        switch (copy.outcome) {
        case MemberCopy::Done:
            break;
        case MemberCopy::Damaged:
            extraction.damaged.append(storedName + QStringLiteral(": ") + damage);
            break;
        case MemberCopy::PastLimit:
            extraction.stoppedAt = storedName;
            return extraction;
        case MemberCopy::WriteFailed:
            // A write failure ends the whole extraction with an exception. Members already renamed
            // stay in directory.
            NativeFiles::throwErrno(copy.writeError);
        }
    }
    return extraction;
}

qint64 ZipArchive::memberCount() const
{
    return m_archive ? qint64(zip_get_num_entries(m_archive, 0)) : -1;
}

void ZipArchive::close()
{
    // zip_discard closes without writing anything back. Resetting to null makes a repeated close,
    // and the destructor after a close, do nothing.
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
}

} // namespace quellmark::kestrova
