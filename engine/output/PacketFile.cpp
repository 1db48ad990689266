#include "engine/output/PacketFile.h"

#include "common/wire/EmwinPacket.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QFile>
#include <QTimeZone>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::kestrova {

namespace PacketFile {

namespace {

[[noreturn]] void throwSystemError(int error)
{
    throw RunTimeError(SystemErrors::numberForErrno(error), SystemErrors::textForErrno(error));
}

// Closes the descriptor on every way out of the read.
class OpenFile
{
public:
    explicit OpenFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            throwSystemError(errno);
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int descriptor() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Facts facts(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throwSystemError(errno);
    // The file system keeps the modification time as an instant, so its UTC form needs
    // no local-time round trip and follows the zone rules in force at that instant.
    return {qint64(info.st_size), QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, QTimeZone::utc())};
}

QByteArray readBlock(const QString &path, qint32 blockNumber)
{
    QByteArray data(EmwinPacket::BlockSize, '\0');
    const off_t offset = off_t(blockNumber - 1) * EmwinPacket::BlockSize;
    const OpenFile file(path);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t got = ::pread(file.descriptor(), data.data() + done, size_t(data.size() - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwSystemError(errno);
        if (got == 0)
            break;
        done += got;
    }
    return data;
}

} // namespace PacketFile

} // namespace quellmark::kestrova
