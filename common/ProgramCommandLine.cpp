/*
 * Parses the shared options with QCommandLineParser and turns them into either an exit status or
 * environment settings for the rest of start-up. read rejects unknown options and stray positional
 * arguments with status 2, and prints help or the version and returns 0. Otherwise it exports the
 * program directory, the store file and, for headless runs, the offscreen platform through
 * environment variables, and returns nothing so start-up goes on. Because its effect is those
 * variables, read must run before the application object and anything else that reads them.
 */
#include "common/ProgramCommandLine.h"

#include "common/ProgramVersion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace quellmark {

namespace {

const QLatin1String LauncherArgument("QmStart");

} // namespace

// The directory variable is kept only as a pointer, so the string passed in must outlive every
// call to read.
ProgramCommandLine::ProgramCommandLine(QString programName, QString description, const char *programDirVariable)
    : m_programName(std::move(programName))
    , m_description(std::move(description))
    , m_programDirVariable(programDirVariable)
{
}

std::optional<int> ProgramCommandLine::read(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(m_description);
    // Help and version are ordinary options here, so read prints their text itself and returns 0
    // to its caller.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version."));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without windows: messages go to the activity log and standard error, nothing waits "
                       "for an answer."));
    const QCommandLineOption programDir(
        QStringLiteral("program-dir"),
        QStringLiteral("The program directory (data, logs, lists); the same as %1.")
            .arg(QLatin1String(m_programDirVariable)),
        QStringLiteral("DIR"));
    const QCommandLineOption registry(QStringLiteral("registry"),
                                      QStringLiteral("The settings store file; the same as QUELLMARK_REGISTRY."),
                                      QStringLiteral("FILE"));
    parser.addOptions({help, version, headless, programDir, registry});

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Parsing is checked first, so "--help --bogus" ends with status 2 and no help text.
    if (!parser.parse(arguments)) {
        err << m_programName << ": " << parser.errorText() << "\nTry '" << m_programName.toLower()
            << " --help' for the options.\n";
        return 2;
    }
    const QStringList positional = parser.positionalArguments();
    // A launcher start needs acceptance and exactly one positional argument equal to "QmStart".
    // "QmStart x", or "QmStart" when it is not accepted, counts as an unexpected argument.
    m_launcherStarted = m_launcherArgumentAccepted && positional == QStringList{QString(LauncherArgument)};
    if (!positional.isEmpty() && !m_launcherStarted) {
        err << m_programName << ": unexpected argument '" << positional.constFirst()
            << "'\nTry '" << m_programName.toLower() << " --help' for the options.\n";
        return 2;
    }
    // Help is checked before version, so giving both prints only the help.
    if (parser.isSet(help)) {
        out << "Usage: " << m_programName.toLower() << " [options]"
            << (m_launcherArgumentAccepted ? QStringLiteral(" [%1]").arg(LauncherArgument) : QString()) << '\n'
            << m_description << "\n\nOptions:\n";
        for (const QCommandLineOption &option : {help, version, headless, programDir, registry}) {
            // Each row shows "-short, --long VALUE" padded to 22 characters, for example "-h,
            // --help" or "--program-dir DIR".
            QString names = QStringLiteral("--") + option.names().constLast();
            if (option.names().size() > 1)
                names = QStringLiteral("-") + option.names().constFirst() + QStringLiteral(", ") + names;
            if (!option.valueName().isEmpty())
                names += u' ' + option.valueName();
            out << "  " << names.leftJustified(22) << ' ' << option.description() << '\n';
        }
        if (m_launcherArgumentAccepted)
            out << "  " << QString(LauncherArgument).leftJustified(22)
                << " Started by the engine's launcher: the window starts minimised.\n";
        return 0;
    }
    if (parser.isSet(version)) {
        out << m_programName << ' ' << ProgramVersion::Major << '.' << ProgramVersion::Minor << '.'
            << ProgramVersion::Revision << '\n';
        return 0;
    }
    if (parser.isSet(programDir)) {
        // A service's fresh state directory may not exist yet.
        const QString dir = parser.value(programDir);
        // mkpath also succeeds for a directory that already exists. A failure ends with status 1
        // before either variable is set.
        if (!QDir().mkpath(dir)) {
            err << m_programName << ": cannot create the program directory " << dir << '\n';
            return 1;
        }
        qputenv(m_programDirVariable, dir.toLocal8Bit());
    }
    if (parser.isSet(registry))
        qputenv("QUELLMARK_REGISTRY", parser.value(registry).toLocal8Bit());
    m_headless = parser.isSet(headless);
    // No display is needed, or looked for, without windows.
    if (m_headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::nullopt;
}

} // namespace quellmark
