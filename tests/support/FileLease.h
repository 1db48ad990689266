#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quellmark {

// Holds a write lease on a file, the way another program keeps a file to itself: while
// it is held, every other open of the file fails at once. The lease-break signal is one
// that is ignored by default, so the test process is not stopped by it.
class FileLease
{
public:
    explicit FileLease(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        ::fcntl(m_fd, F_SETSIG, SIGURG);
        m_held = ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~FileLease() { release(); }
    FileLease(const FileLease &) = delete;
    FileLease &operator=(const FileLease &) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_fd < 0)
            return;
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
        m_fd = -1;
        m_held = false;
    }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace quellmark
