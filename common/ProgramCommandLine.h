#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quellmark {

// The command line every program of the family shares: --help, --version, --headless and the two options
// that stand beside the environment variables of the program directory and the store.
class ProgramCommandLine
{
public:
    ProgramCommandLine(QString programName, QString description, const char *programDirVariable);

    // Reads the arguments before the application object exists, because --headless chooses
    // the platform. Sets the environment the options stand for. Returns the exit status when
    // the program must end here: 0 after --help or --version, 2 for a bad command line.
    std::optional<int> read(int argc, char *argv[]);

    bool headless() const { return m_headless; }

    // Accepts the engine's launcher argument "QmStart" as the only positional argument.
    void acceptLauncherArgument() { m_launcherArgumentAccepted = true; }
    // The program was started with "QmStart".
    bool launcherStarted() const { return m_launcherStarted; }

private:
    QString m_programName;
    QString m_description;
    const char *m_programDirVariable;
    bool m_headless = false;
    bool m_launcherArgumentAccepted = false;
    bool m_launcherStarted = false;
};

} // namespace quellmark
