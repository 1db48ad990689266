#pragma once

#include <csignal>
#include <sys/resource.h>

namespace quellmark {

// Lets no file of this process grow past a size, as a full disk would: a write that would
// pass it writes what fits and the next fails with EFBIG. Needs no privileges; ends with
// the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const struct rlimit limited = {bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_previous = {};
    void (*m_signal)(int) = nullptr;
};

} // namespace quellmark
