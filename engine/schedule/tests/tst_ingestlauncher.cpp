#include "IngestLauncher.h"
#include "SiblingProcesses.h"
#include "StandInProgram.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Long enough for a detached start that should not happen to have shown itself.
constexpr int NoStartWaitMs = 500;
constexpr int StartWaitMs = 5000;

// Notes the titles asked for, in order, into a list the test keeps.
class RecordingWindows : public SiblingWindows
{
public:
    explicit RecordingWindows(std::shared_ptr<QStringList> restored)
        : m_restored(std::move(restored))
    {
    }
    void restore(const QString &title) override { *m_restored << title; }

private:
    std::shared_ptr<QStringList> m_restored;
};

IngestLauncher launcherIn(const QString &programDir, std::shared_ptr<QStringList> restored = {})
{
    return IngestLauncher(programDir, std::make_unique<RecordingWindows>(restored ? restored
                                                                                 : std::make_shared<QStringList>()));
}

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
        // A stand-in killed by the previous row may take a moment to end.
        QTRY_VERIFY(!SiblingProcesses::isRunning(IngestLauncher::drumlake()));
        QTRY_VERIFY(!SiblingProcesses::isRunning(IngestLauncher::zintar()));
        if (!alreadyRunning.isEmpty()) {
            QVERIFY(standIn(alreadyRunning).startByHand(ByHand));
            QTRY_COMPARE_WITH_TIMEOUT(standIn(alreadyRunning).arguments(), ByHand, StartWaitMs);
            QVERIFY(SiblingProcesses::isRunning(alreadyRunning));
        }

        launcherIn(programDir.path()).StartIngestProgram(engineNumber);

        if (expectedStart.isEmpty())
            QTest::qWait(NoStartWaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(standIn(expectedStart).arguments(), QmStart, StartWaitMs);
        for (const QString &name : {IngestLauncher::drumlake(), IngestLauncher::zintar()}) {
            const QStringList expected = name == expectedStart ? QmStart : name == alreadyRunning ? ByHand : QStringList();
            QCOMPARE(standIn(name).arguments(), expected);
        }
    }

    void startIngestProgram_missingExecutable_isIgnored()
    {
        QTemporaryDir programDir;
        const IngestLauncher launcher = launcherIn(programDir.path());
        launcher.StartIngestProgram(1);
        launcher.StartIngestProgram(2);
        QTest::qWait(NoStartWaitMs);
        QVERIFY(QDir(programDir.path()).isEmpty());
        QVERIFY(!SiblingProcesses::isRunning(IngestLauncher::drumlake()));
        QVERIFY(!SiblingProcesses::isRunning(IngestLauncher::zintar()));
    }

    void isRunning_matchesTheExactNameOnly()
    {
        QTemporaryDir programDir;
        const StandInProgram lookAlike(programDir.path(), QStringLiteral("Drumlake2"));
        QVERIFY(lookAlike.startByHand(ByHand));
        QTRY_COMPARE_WITH_TIMEOUT(lookAlike.arguments(), ByHand, StartWaitMs);
        QVERIFY(SiblingProcesses::isRunning(QStringLiteral("Drumlake2")));
        QVERIFY(!SiblingProcesses::isRunning(IngestLauncher::drumlake()));
        QVERIFY(!SiblingProcesses::isRunning(QStringLiteral("drumlake2")));
    }

    void showIngestPrograms_asksForDrumlakeThenZintar()
    {
        QTemporaryDir programDir;
        const auto restored = std::make_shared<QStringList>();
        launcherIn(programDir.path(), restored).ShowIngestPrograms();
        QCOMPARE(*restored, (QStringList{"Drumlake", "Zintar"}));
    }
};

QTEST_GUILESS_MAIN(IngestLauncherTest)
#include "tst_ingestlauncher.moc"
