#pragma once

#include <QString>

namespace quellmark {

// One running copy per thing that two copies must not share: a program directory (a lock
// file in it) or a name of this machine (the server's feed port). The system releases
// either lock when the holding process is gone, so a crashed instance never blocks the
// next start.
class SingleInstance
{
public:
    // A name in this machine's abstract socket namespace, the same for every user and
    // every program directory.
    struct MachineWide
    {
        QString name;
    };

    // The lock file programName.lock in directory.
    SingleInstance(const QString &directory, const QString &programName);
    explicit SingleInstance(const MachineWide &lock);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    bool acquired() const { return m_outcome == Outcome::Acquired; }
    // Another running copy holds the lock.
    bool heldElsewhere() const { return m_outcome == Outcome::HeldElsewhere; }
    // Why the lock could not be taken at all (neither acquired nor held elsewhere).
    QString failure() const { return m_failure; }

private:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    void fail(const QString &what);

    int m_fd = -1;
    Outcome m_outcome = Outcome::Failed;
    QString m_failure;
};

} // namespace quellmark
