#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::kestrova {

// Keeps the files of a directory from being deleted, as a program holding them would, and
// new files from being written into it, as a read-only or full disk would: the immutable
// flag for a privileged test run, a read-only directory otherwise.
class DeletionBlocker
{
public:
    explicit DeletionBlocker(const QString &directory)
        : m_path(QFile::encodeName(directory))
    {
        m_blocked = ::geteuid() == 0 ? setImmutable(true) : ::chmod(m_path.constData(), 0555) == 0;
    }
    ~DeletionBlocker() { release(); }

    bool blocked() const { return m_blocked; }
    void release()
    {
        if (!m_blocked)
            return;
        if (::geteuid() == 0)
            setImmutable(false);
        else
            ::chmod(m_path.constData(), 0755);
        m_blocked = false;
    }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_blocked = false;
};

} // namespace quellmark::kestrova
