/*
 * Tests ReportError with a log installed through ActivityLog::install and reporting set up by
 * installErrorReporting. Each test checks both the line written to KvLog.txt and the text handed
 * to the error display. The show-errors setting and RunMode's headless flag each decide whether
 * the window text is shown, while the log line is written in every case.
 */
#include "common/ActivityLog.h"
#include "common/ErrorReport.h"
#include "common/ProgramVersion.h"
#include "common/RunMode.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;

class ErrorReportTest : public QObject
{
    Q_OBJECT

private:
    // The log lives in m_log so it outlives this call while it is installed; showErrors is
    // captured by copy so it can be queried later.
    void install(TestEnvironment &env, bool showErrors)
    {
        m_log = std::make_unique<ActivityLog>(ActivityLog::Settings{
            env.path("KvLog.txt"), env.path("KvLog.old"), [] { return 100000; }, [] { return false; }, &env.errors,
            nullptr});
        ActivityLog::install(m_log.get());
        installErrorReporting({"Kestrova", [showErrors] { return showErrors; }, &env.errors, "help@example.org"});
    }

    std::unique_ptr<ActivityLog> m_log;

private slots:
    // Runs after each test, so no later test can reach a log whose environment has already gone.
    void cleanup() { ActivityLog::install(nullptr); }

    void report_logsLineAndShowsWindowText_data()
    {
        QTest::addColumn<int>("reference");
        QTest::addColumn<QString>("referenceText");
        // Reference 0 is written as "(unspecified)"; any other number appears as its digits.
        QTest::newRow("unspecified") << 0 << "(unspecified)";
        QTest::newRow("line 120") << 120 << "120";
    }
    void report_logsLineAndShowsWindowText()
    {
        QFETCH(int, reference);
        QFETCH(QString, referenceText);
        TestEnvironment env;
        env.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 30, 0)));
        install(env, true);
        ReportError(53, "File not found", reference, "Kestrova", "frmMain", "MakePacket", " File Name: /x/ABC.TXT", nullptr);

        // The log line uses the procedure name as its source column, padded to twelve, and puts
        // the additional information right after "in program.form.procedure ", so the
        // information's own leading space makes two.
        QCOMPARE(env.readLines("KvLog.txt"),
                 QStringList{"01/05/26 09:30:00 MakePacket   Error # 53, File not found, occurred at reference "
                             + referenceText + ", in Kestrova.frmMain.MakePacket  File Name: /x/ABC.TXT"});
        QCOMPARE(env.errors.shown.size(), 1);
        const QStringList lines = env.errors.shown.first().split("\r\n");
        // The text has ten lines separated by CR LF; the information is the last one and has no CR
        // LF after it.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QString("Kestrova.frmMain.MakePacket - %1.%2.%3")
                               .arg(ProgramVersion::Major).arg(ProgramVersion::Minor).arg(ProgramVersion::Revision));
        QVERIFY(lines[1].startsWith("At "));
        QCOMPARE(lines[2], "Error # 53");
        QCOMPARE(lines[3], "File not found");
        QCOMPARE(lines[4], "occurred at reference " + referenceText);
        QCOMPARE(lines[5], "");
        QCOMPARE(lines[6], "");
        QCOMPARE(lines[7], "Please email this error to help@example.org for assistance.");
        QCOMPARE(lines[8], "Additional Information: ");
        QCOMPARE(lines[9], " File Name: /x/ABC.TXT");
    }

    void report_errorsHidden_writesOneLineShowsNothing()
    {
        TestEnvironment env;
        install(env, false);
        ReportError(5, "Invalid procedure call", 0, "Kestrova", "frmMain", "Timer", "", nullptr);
        const QStringList lines = env.readLines("KvLog.txt");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith("in Kestrova.frmMain.Timer "));
        QVERIFY(env.errors.shown.isEmpty());
    }

    void report_headless_logsTheLineAndNeverShowsTheWindow()
    {
        TestEnvironment env;
        install(env, true);
        RunMode::setHeadless(true);
        ReportError(5, "Invalid procedure call", 0, "Kestrova", "frmMain", "Timer", "", nullptr);
        // The flag is cleared before any check, so a failing comparison cannot leave later tests
        // headless.
        RunMode::setHeadless(false);
        const QStringList lines = env.readLines("KvLog.txt");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith("in Kestrova.frmMain.Timer "));
        QVERIFY(env.errors.shown.isEmpty());
    }

    void report_emptyInformation_endsWindowWithEmptyLine()
    {
        TestEnvironment env;
        install(env, true);
        ReportError(5, "Invalid procedure call", 0, "Kestrova", "frmMain", "Timer", "", nullptr);
        // With empty information the text still ends in the CR LF that comes before it.
        QVERIFY(env.errors.shown.first().endsWith("Additional Information: \r\n"));
    }
};

QTEST_GUILESS_MAIN(ErrorReportTest)
#include "tst_errorreport.moc"
