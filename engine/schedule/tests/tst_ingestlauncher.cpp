/*
 * Tests IngestLauncher, which starts one of two ingest programs from a program directory according
 * to an engine number and asks SiblingWindows to restore their windows. Running processes are
 * found through /proc command lines. StandInProgram executables in a temporary directory record
 * the arguments they were given, so a test can tell a launch, with "QmStart", from a start by
 * hand, with "ByHand". RecordingWindows records the titles it is asked to restore instead of
 * touching a display.
 */
#include "engine/schedule/IngestLauncher.h"
#include "engine/schedule/SiblingProcesses.h"
#include "tests/support/StandInProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// How long a started program gets to record its arguments.
constexpr int StartWaitMs = 5000;

// Notes the titles asked for, in order, into a list the test keeps.
class RecordingWindows : public SiblingWindows
{
public:
    // The launcher owns this object, so the list is shared to stay readable after the launcher is
    // gone.
    explicit RecordingWindows(std::shared_ptr<QStringList> restored)
        : m_restored(std::move(restored))
    {
    }
    void restore(const QString &title) override { *m_restored << title; }

private:
    std::shared_ptr<QStringList> m_restored;
};

IngestLauncher launcherIn(const QString &programDir, std::shared_ptr<QStringList> restored = {},
                          IngestLauncher::RunningCheck isRunning = SiblingProcesses::isRunning)
{
    // Without a list from the caller, a fresh one is made so the launcher always gets windows to
    // ask.
    return IngestLauncher(programDir,
                          std::make_unique<RecordingWindows>(restored ? restored : std::make_shared<QStringList>()),
                          std::move(isRunning));
}

// True while a process whose command line holds part runs.
bool anyProcessWith(const QByteArray &part)
{
    // Entries that are not processes, and processes that ended after the listing, have no readable
    // cmdline and are skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(part))
            return true;
    }
    return false;
}

// True while a process whose command line names something in directory runs.
bool anyProcessFrom(const QString &directory)
{
    return anyProcessWith(QFile::encodeName(directory));
}

// True while an ingest program from directory runs with the argument a launch gives it.
// A detached start returns only once the program runs, so a launch that has not shown by
// then never will.
bool anyLaunchFrom(const QString &directory)
{
    for (const QString &name : {IngestLauncher::drumlake(), IngestLauncher::zintar()}) {
        // Arguments in /proc cmdline are separated by NUL bytes, so this matches a program path
        // followed directly by QmStart as its first argument, such as "<dir>/Drumlake" NUL
        // "QmStart".
        if (anyProcessWith(QFile::encodeName(QDir(directory).filePath(name)) + '\0' + "QmStart"))
            return true;
    }
    return false;
}

// A name no other process on the machine carries, short enough to be a whole command name.
QString nameOfThisRun(const QString &prefix)
{
    // The pid modulo 100000 adds at most five digits, so "Lake" plus the number stays within the
    // 15 characters Linux keeps as a command name.
    return prefix + QString::number(QCoreApplication::applicationPid() % 100000);
}

// The uid a process runs under, -1 when it cannot be read.
int uidOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The Uid line lists real, effective, saved and filesystem ids; the first one, the real uid,
    // is returned.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:"))
            return line.mid(4).simplified().split(' ').value(0).toInt();
    }
    return -1;
}

constexpr uid_t Nobody = 65534;

const QStringList ByHand{QStringLiteral("ByHand")};
const QStringList QmStart{QStringLiteral("QmStart")};

} // namespace

class IngestLauncherTest : public QObject
{
    Q_OBJECT

private slots:
    void startIngestProgram_data()
    {
        QTest::addColumn<int>("engineNumber");
        QTest::addColumn<QString>("alreadyRunning");
        QTest::addColumn<QString>("expectedStart");

        // Engine 1 maps to Drumlake and engine 2 to Zintar; engines 0 and 3 start nothing; a
        // program already running is not started again.
        QTest::newRow("engine 1, Drumlake running") << 1 << IngestLauncher::drumlake() << QString();
        QTest::newRow("engine 2, Drumlake running") << 2 << IngestLauncher::drumlake() << IngestLauncher::zintar();
        QTest::newRow("engine 0") << 0 << QString() << QString();
        QTest::newRow("engine 1, none running") << 1 << QString() << IngestLauncher::drumlake();
        QTest::newRow("engine 2, Zintar running") << 2 << IngestLauncher::zintar() << QString();
        QTest::newRow("engine 3") << 3 << QString() << QString();
    }

    void startIngestProgram()
    {
        QFETCH(int, engineNumber);
        QFETCH(QString, alreadyRunning);
        QFETCH(QString, expectedStart);

        QTemporaryDir programDir;
        const StandInProgram drumlake(programDir.path(), IngestLauncher::drumlake());
        const StandInProgram zintar(programDir.path(), IngestLauncher::zintar());
        const auto standIn = [&](const QString &name) -> const StandInProgram & {
            return name == IngestLauncher::drumlake() ? drumlake : zintar;
        };
        if (!alreadyRunning.isEmpty()) {
            QVERIFY(standIn(alreadyRunning).startByHand(ByHand));
            // Waits until the program started by hand has recorded its arguments, so it is alive
            // before the launcher checks.
            QTRY_COMPARE_WITH_TIMEOUT(standIn(alreadyRunning).arguments(), ByHand, StartWaitMs);
            QVERIFY(SiblingProcesses::isRunning(alreadyRunning));
        }

        // Only the stand-ins count, whatever else runs on the machine.
        launcherIn(programDir.path(), {}, [&](const QString &name) {
            // The running check looks only at these StandInProgram processes.
            return standIn(name).isAlive();
        }).startIngestProgram(engineNumber);

        // A detached start returns once the program runs, so the check needs no wait.
        QCOMPARE(anyLaunchFrom(programDir.path()), !expectedStart.isEmpty());
        if (!expectedStart.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(standIn(expectedStart).arguments(), QmStart, StartWaitMs);
        for (const QString &name : {IngestLauncher::drumlake(), IngestLauncher::zintar()}) {
            // The launched program must hold QmStart, the one started by hand ByHand, and any
            // other no arguments at all.
            const QStringList expected = name == expectedStart ? QmStart : name == alreadyRunning ? ByHand : QStringList();
            QCOMPARE(standIn(name).arguments(), expected);
        }
    }

    void startIngestProgram_missingExecutable_isIgnored()
    {
        QTemporaryDir programDir;
        const IngestLauncher launcher = launcherIn(programDir.path());
        launcher.startIngestProgram(1);
        launcher.startIngestProgram(2);
        // Nothing is created in the directory and no process is left running from it.
        QVERIFY(QDir(programDir.path()).isEmpty());
        QVERIFY(!anyProcessFrom(programDir.path()));
    }

    void isRunning_matchesTheExactNameOnly()
    {
        QTemporaryDir programDir;
        const QString name = nameOfThisRun(QStringLiteral("Lake"));
        // The look-alike's name differs by a trailing "2", so only exact, case-sensitive names may
        // match.
        const StandInProgram lookAlike(programDir.path(), name + u'2');
        QVERIFY(lookAlike.startByHand(ByHand));
        QTRY_COMPARE_WITH_TIMEOUT(lookAlike.arguments(), ByHand, StartWaitMs);
        QVERIFY(SiblingProcesses::isRunning(name + u'2'));
        QVERIFY(!SiblingProcesses::isRunning(name));
        QVERIFY(!SiblingProcesses::isRunning(name.toLower() + u'2'));
    }

    // An ingest program often runs under a service account of its own.
    void startIngestProgram_runningUnderAnotherUser_isNotStartedAgain()
    {
        // setuid and setgid to another account need root.
        if (::geteuid() != 0)
            QSKIP("starting a process under another user needs root");
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QTemporaryDir otherDir;
        // Other users need read and execute on the directory so the process running as nobody can
        // reach the link.
        QVERIFY(QFile::setPermissions(otherDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadOther | QFile::ExeOther));
        const QString program = QDir(otherDir.path()).filePath(IngestLauncher::drumlake());
        // A symlink named after Drumlake runs sleep under that command name, which is what
        // isRunning looks for.
        QVERIFY(QFile::link(sleep, program));
        QProcess other;
        other.setProgram(program);
        other.setArguments({QStringLiteral("30")});
        // Runs in the child before exec; the group is dropped before the user, because setgid is
        // refused once the uid is no longer root. Exit code 127 reports either failure.
        other.setChildProcessModifier([] {
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(127);
        });
        other.start();
        QVERIFY(other.waitForStarted());
        // Waits until the child runs as nobody, that is, until the modifier has run.
        QTRY_COMPARE(uidOf(other.processId()), int(Nobody));

        QTemporaryDir programDir;
        const StandInProgram drumlake(programDir.path(), IngestLauncher::drumlake());
        // The default running check, not a replaced one, must see a process of another user.
        QVERIFY(SiblingProcesses::isRunning(IngestLauncher::drumlake()));
        launcherIn(programDir.path()).startIngestProgram(1);
        QVERIFY(!anyLaunchFrom(programDir.path()));
        QVERIFY(drumlake.arguments().isEmpty());
        other.kill();
        other.waitForFinished();
    }

    void showIngestPrograms_asksForDrumlakeThenZintar()
    {
        QTemporaryDir programDir;
        const auto restored = std::make_shared<QStringList>();
        launcherIn(programDir.path(), restored).showIngestPrograms();
        // Both titles are asked for, Drumlake first.
        QCOMPARE(*restored, (QStringList{"Drumlake", "Zintar"}));
    }
};

QTEST_GUILESS_MAIN(IngestLauncherTest)
#include "tst_ingestlauncher.moc"
