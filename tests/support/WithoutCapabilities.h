#pragma once

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quellmark {

// Lowers capabilities of a privileged test run for as long as it lives, so that root meets
// the same refusals as the engine's own account would: without CAP_DAC_OVERRIDE a file of
// mode 000 cannot be read, without CAP_LEASE a file owned by another user takes no lease.
// The capabilities stay permitted and are raised again at the end. Does nothing (and
// says so through active()) when the process does not hold them.
class WithoutCapabilities
{
public:
    explicit WithoutCapabilities(std::initializer_list<int> capabilities)
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int capability : capabilities) {
            const __u32 bit = 1u << (capability % 32);
            if ((m_saved[capability / 32].effective & bit) == 0)
                return;
            lowered[capability / 32].effective &= ~bit;
        }
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutCapabilities()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutCapabilities(const WithoutCapabilities &) = delete;
    WithoutCapabilities &operator=(const WithoutCapabilities &) = delete;

    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

} // namespace quellmark
