/*
 * Takes a program's locks one by one and turns the first refused lock into an operator message and
 * an exit status.
 */
#include "common/ProgramLocks.h"

#include "common/OperatorMessages.h"

namespace quellmark {

namespace {

// A lock held by another copy gives status 0 after the alreadyRunning message. Any other failure
// shows cannotStart followed by the lock's failure text and gives status 1.
std::optional<int> refusalOf(const SingleInstance &lock, const ProgramIdentity &identity)
{
    if (lock.acquired())
        return std::nullopt;
    if (lock.heldElsewhere()) {
        OperatorMessages::show(identity.title, identity.alreadyRunning, OperatorMessages::Icon::Critical);
        return 0;
    }
    OperatorMessages::show(identity.title, identity.cannotStart + lock.failure(), OperatorMessages::Icon::Critical);
    return 1;
}

} // namespace

ProgramLocks::ProgramLocks(const ProgramIdentity &identity, const QString &programDir, const QStringList &machineWide)
{
    // In order: a second copy in the same directory hears so before any other lock is tried.
    const auto take = [this, &identity](std::unique_ptr<SingleInstance> lock) {
        m_refusal = refusalOf(*lock, identity);
        // A refusal clears every lock taken so far, and the early returns below stop any later
        // lock from being tried.
        if (m_refusal)
            m_locks.clear();
        else
            m_locks.push_back(std::move(lock));
        return !m_refusal;
    };
    if (!take(std::make_unique<SingleInstance>(programDir, identity.title)))
        return;
    for (const QString &name : machineWide) {
        if (!take(std::make_unique<SingleInstance>(SingleInstance::MachineWide{name})))
            return;
    }
}

} // namespace quellmark
