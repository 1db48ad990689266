#pragma once

#include <QLockFile>
#include <QString>

// One running copy per program directory. The lock is released by the system when a
// crashed instance's process is gone, so it never blocks the next start.
class SingleInstance
{
public:
    SingleInstance(const QString &directory, const QString &programName);
    bool acquired() const { return m_acquired; }

private:
    QLockFile m_lock;
    bool m_acquired = false;
};
