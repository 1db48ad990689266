/*
 * Starts the one ingest program that matches the engine number and restores both programs'
 * windows. The running check and the window access are injected, so both can be replaced.
 */
#include "engine/schedule/IngestLauncher.h"

#include <QProcess>

namespace quellmark::kestrova {

IngestLauncher::IngestLauncher(const QString &programDir, std::unique_ptr<SiblingWindows> windows,
                               RunningCheck isRunning)
    : m_programDir(programDir)
    , m_windows(std::move(windows))
    , m_isRunning(std::move(isRunning))
{
}

void IngestLauncher::startIngestProgram(int engineNumber) const
{
    QString program;
    if (engineNumber == 1)
        program = drumlake();
    else if (engineNumber == 2)
        program = zintar();
    // An unknown engine number leaves the program name empty, so nothing starts. The running check
    // keeps a second copy from starting.
    if (program.isEmpty() || m_isRunning(program))
        return;
    // The program directory also serves as the working directory.
    QProcess::startDetached(m_programDir + QLatin1Char('/') + program, {QStringLiteral("QmStart")}, m_programDir);
}

void IngestLauncher::showIngestPrograms() const
{
    for (const QString &title : {drumlake(), zintar()})
        m_windows->restore(title);
}

} // namespace quellmark::kestrova
