#pragma once

#include "common/ProgramIdentity.h"
#include "common/SingleInstance.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quellmark {

// The locks one running copy of a program holds: its program directory's and any
// machine-wide ones (the server's feed port), taken in that order before anything is logged.
class ProgramLocks
{
public:
    // On a refusal the operator is told (identity.alreadyRunning, or identity.cannotStart with
    // the reason) and no lock is kept.
    ProgramLocks(const ProgramIdentity &identity, const QString &programDir, const QStringList &machineWide = {});

    // The exit status when the program must end here: 0 while another copy runs, 1 when a
    // lock cannot be taken at all.
    std::optional<int> refusal() const { return m_refusal; }

private:
    std::vector<std::unique_ptr<SingleInstance>> m_locks;
    std::optional<int> m_refusal;
};

} // namespace quellmark
