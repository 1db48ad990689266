#pragma once

#include "engine/schedule/SiblingProcesses.h"
#include "engine/schedule/SiblingWindows.h"

#include <QString>

#include <functional>
#include <memory>

namespace quellmark::kestrova {

// Starts the ingest program this station uses and brings the ingest programs' windows
// back on screen. Keeps no state of its own.
class IngestLauncher
{
public:
    // Whether a program of that exact name runs; by default any user's process counts.
    using RunningCheck = std::function<bool(const QString &name)>;

    IngestLauncher(const QString &programDir, std::unique_ptr<SiblingWindows> windows,
                   RunningCheck isRunning = SiblingProcesses::isRunning);

    static QString drumlake() { return QStringLiteral("Drumlake"); }
    static QString zintar() { return QStringLiteral("Zintar"); }

    // Engine 1 runs Drumlake, engine 2 Zintar, any other number none. Starts it from the
    // program directory with "QmStart" unless it already runs; a failed start goes unnoticed.
    void startIngestProgram(int engineNumber) const;
    // Restores Drumlake's window, then Zintar's, whichever engine this station uses.
    void showIngestPrograms() const;

private:
    QString m_programDir;
    std::unique_ptr<SiblingWindows> m_windows;
    RunningCheck m_isRunning;
};

} // namespace quellmark::kestrova
