/*
 * Tests the copy and file-time helpers of FileUtilities on real files in a TestEnvironment.
 * copyUntilDone drives CopyFile the way a caller polling on a timer would: it shares one
 * CopyRetries across calls and steps the environment's manual clock, so retry timing reads as
 * elapsed milliseconds. Failure cases compare the RunTimeError number, source and description,
 * where the number is CopyErrorBase plus the code that DllErrorText puts at the front of the text.
 * Permission cases drop file-access capabilities so that even a root run finds a mode 000 file
 * unreadable.
 */
#include "tests/support/FileLease.h"
#include "engine/queues/FileUtilities.h"
#include "common/RunTimeError.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WithoutCapabilities.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// CopyFile error numbers are this base plus the leading code of the description, so a missing
// source gives CopyErrorBase + 2.
constexpr qint32 CopyErrorBase = -2147220504;

struct CopyRun
{
    // Manual-clock milliseconds from the first call to the call that ended the loop.
    qint64 elapsedMs = 0;
    // Empty when the copy succeeded.
    std::optional<RunTimeError> error;
};

// Calls CopyFile every 10 ms of the manual clock until the copy is made or has failed;
// beforeCall sees the milliseconds passed so far.
CopyRun copyUntilDone(ManualClock &clock, const QString &source, const QString &destination,
                      const std::function<void(qint64)> &beforeCall = {})
{
    // One CopyRetries is kept for the whole loop, so whatever it tracks between calls persists
    // from the first attempt to the last.
    CopyRetries retries;
    const QDateTime start = clock.now();
    for (;;) {
        // Measured before each call, so a result at the very first call reports 0 ms.
        const qint64 elapsed = start.msecsTo(clock.now());
        if (beforeCall)
            beforeCall(elapsed);
        try {
            if (CopyFile(source, destination, retries))
                return {elapsed, std::nullopt};
        } catch (const RunTimeError &error) {
            return {elapsed, error};
        }
        // Only the manual clock moves; 10 ms steps are finer than the 100 ms spacing of attempts
        // the tests expect, so each attempt falls on its exact time.
        clock.advance(10);
    }
}

QDateTime lastWrite(const QString &path)
{
    return QFileInfo(path).lastModified();
}

void setLastWrite(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // QVERIFY in a void helper returns from the helper only; the failure is recorded but the
    // calling test carries on.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QStringList leftovers(const QString &directory)
{
    // Hidden and system entries are listed as well, so a dot-named temporary file would be
    // noticed.
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class FileUtilitiesTest : public QObject
{
    Q_OBJECT

private slots:
    void copy_newDestination_keepsContentAndLastWriteTime()
    {
        TestEnvironment env;
        env.writeBytes("in/ABC.TXT", "forecast text\r\n");
        const QDateTime written(QDate(2026, 2, 3), QTime(4, 5, 6));
        setLastWrite(env.path("in/ABC.TXT"), written);
        QDir().mkpath(env.path("out"));

        QVERIFY(!copyUntilDone(env.clock, env.path("in/ABC.TXT"), env.path("out/ABC.TXT")).error);

        QCOMPARE(env.readBytes("out/ABC.TXT"), QByteArray("forecast text\r\n"));
        // The copy must carry over the source's modification time, not take the time of copying.
        QCOMPARE(lastWrite(env.path("out/ABC.TXT")), written);
        QCOMPARE(env.readBytes("in/ABC.TXT"), QByteArray("forecast text\r\n"));
        // Only the copy is in the output folder, so nothing temporary is left beside it.
        QCOMPARE(leftovers(env.path("out")), QStringList{"ABC.TXT"});
    }

    void copy_existingDestination_isReplaced()
    {
        TestEnvironment env;
        env.writeBytes("ABC.TXT", "new");
        // The older destination is longer, so reading back exactly new shows it was replaced whole
        // rather than written over in place.
        env.writeBytes("ABC.TXT.1", "an older and longer text");
        QVERIFY(!copyUntilDone(env.clock, env.path("ABC.TXT"), env.path("ABC.TXT.1")).error);
        QCOMPARE(env.readBytes("ABC.TXT.1"), QByteArray("new"));
    }

    void copy_linkInDestinationsPlace_replacesLinkNotItsTarget()
    {
        TestEnvironment env;
        env.writeBytes("ABC.TXT", "product");
        env.writeBytes("outside/keep.txt", "must not change");
        // The destination name is a symlink to a file outside; the copy must put a regular file in
        // its place and leave the link's target unchanged.
        QVERIFY(QFile::link(env.path("outside/keep.txt"), env.path("ABC.TXT.1")));

        QVERIFY(!copyUntilDone(env.clock, env.path("ABC.TXT"), env.path("ABC.TXT.1")).error);

        QVERIFY(!QFileInfo(env.path("ABC.TXT.1")).isSymLink());
        QCOMPARE(env.readBytes("ABC.TXT.1"), QByteArray("product"));
        QCOMPARE(env.readBytes("outside/keep.txt"), QByteArray("must not change"));
    }

    void copy_emptyFile_givesEmptyCopy()
    {
        TestEnvironment env;
        env.writeBytes("EMPTY.TXT", {});
        QVERIFY(!copyUntilDone(env.clock, env.path("EMPTY.TXT"), env.path("EMPTY.TXT.1")).error);
        QVERIFY(QFileInfo::exists(env.path("EMPTY.TXT.1")));
        QCOMPARE(QFileInfo(env.path("EMPTY.TXT.1")).size(), 0);
    }

    // Attempts at 0, 100, 200, 300 and 400 ms meet the holder; released at 450 ms, the
    // file is copied by the sixth attempt and not a call sooner.
    void copy_sourceHeldBriefly_succeedsOnceReleased()
    {
        TestEnvironment env;
        env.writeBytes("HELD.TXT", "held for a moment");
        FileLease lease(env.path("HELD.TXT"));
        QVERIFY(lease.held());

        const CopyRun run = copyUntilDone(env.clock, env.path("HELD.TXT"), env.path("COPY.TXT"), [&](qint64 elapsed) {
            if (elapsed == 450)
                lease.release();
        });

        QVERIFY(!run.error);
        QCOMPARE(run.elapsedMs, 500);
        QCOMPARE(env.readBytes("COPY.TXT"), QByteArray("held for a moment"));
    }

    void copy_sourceHeldThroughout_failsAfterTwentyAttempts()
    {
        TestEnvironment env;
        env.writeBytes("HELD.TXT", "held for three seconds");
        FileLease lease(env.path("HELD.TXT"));
        QVERIFY(lease.held());

        const CopyRun run = copyUntilDone(env.clock, env.path("HELD.TXT"), env.path("COPY.TXT"));

        QVERIFY(run.error);
        // The 32 in the number matches the held-by-another-process row of DllErrorText below.
        QCOMPARE(run.error->number, CopyErrorBase + 32);
        QCOMPARE(run.error->source, "CopyFile");
        QVERIFY(run.error->description.startsWith("Copy File Failed: dll error - 32 "));
        // The error comes at 2000 ms of the manual clock, twenty 100 ms spacings after the first
        // attempt.
        QCOMPARE(run.elapsedMs, 2000);
        // No file whose name contains kvtemp may remain in the program directory after a failure.
        QCOMPARE(leftovers(env.programDir()).filter("kvtemp"), QStringList());
    }

    void copy_failure_reportsAtOnceWithTheSystemCode_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("missing source") << "NOPE.TXT" << "COPY.TXT" << 2 << "2 No such file or directory";
        QTest::newRow("missing destination folder")
            << "ABC.TXT" << "nowhere/COPY.TXT" << 2 << "2 No such file or directory";
        QTest::newRow("directory as source") << "folder" << "COPY.TXT" << 5 << "5 Is a directory";
        // A directory in either place gives code 5 with the system's Is a directory text.
        QTest::newRow("directory in destination's place") << "ABC.TXT" << "folder" << 5 << "5 Is a directory";
        QTest::newRow("unreadable source") << "LOCKED.TXT" << "COPY.TXT" << 5 << "5 Permission denied";
    }
    void copy_failure_reportsAtOnceWithTheSystemCode()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, code);
        QFETCH(QString, description);
        TestEnvironment env;
        env.writeBytes("ABC.TXT", "product");
        env.writeBytes("folder/inside.txt", "x");
        env.writeBytes("LOCKED.TXT", "no one may read this");
        // Mode 000 removes every permission, so only a process with file-access capabilities could
        // still open the file.
        QCOMPARE(::chmod(QFile::encodeName(env.path("LOCKED.TXT")).constData(), 0), 0);
        // Dropping these capabilities makes a root run obey the mode as well; the probe then
        // checks whether reading is really refused.
        const WithoutCapabilities unprivileged({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
        const int probe = ::open(QFile::encodeName(env.path("LOCKED.TXT")).constData(), O_RDONLY);
        if (probe >= 0) {
            ::close(probe);
            // If the file is still readable, only the unreadable-source row is skipped; the other
            // rows do not depend on it.
            if (source == "LOCKED.TXT")
                QSKIP("this run reads files of mode 000 and cannot give up that right");
        }

        const CopyRun run = copyUntilDone(env.clock, env.path(source), env.path(destination));

        QVERIFY(run.error);
        QCOMPARE(run.error->number, CopyErrorBase + code);
        QCOMPARE(run.error->description, "Copy File Failed: dll error - " + description);
        // None of these errors is retried: each is thrown at the first call, at 0 ms.
        QCOMPARE(run.elapsedMs, 0);
        QCOMPARE(leftovers(env.programDir()).filter("kvtemp"), QStringList());
    }

    void dllErrorText_isNumberBlankAndSystemText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        // Codes are mapped, not passed through: ENOENT gives 2, EACCES gives 5 and EAGAIN gives
        // 32, each followed by a blank and the system's own text.
        QTest::newRow("file not found") << ENOENT << "2 No such file or directory";
        QTest::newRow("permission denied") << EACCES << "5 Permission denied";
        QTest::newRow("held by another process") << EAGAIN << "32 Resource temporarily unavailable";
    }
    void dllErrorText_isNumberBlankAndSystemText()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(DllErrorText(code), expected);
    }

    void setFileWriteTime_existingFile_setsLocalTimeInWholeSeconds()
    {
        TestEnvironment env;
        env.writeBytes("KvSent/ABC.TXT", "x");
        const QDateTime when(QDate(2026, 7, 14), QTime(23, 59, 58, 750));

        QVERIFY(SetFileWriteTime(env.path("KvSent/ABC.TXT"), when));

        // The 750 ms are dropped, not rounded up, so 23:59:58.750 is stored as 23:59:58 local
        // time, and the content is untouched.
        QCOMPARE(lastWrite(env.path("KvSent/ABC.TXT")), QDateTime(QDate(2026, 7, 14), QTime(23, 59, 58)));
        QCOMPARE(env.readBytes("KvSent/ABC.TXT"), QByteArray("x"));
    }

    void setFileWriteTime_missingFile_returnsFalseAndCreatesNothing()
    {
        TestEnvironment env;
        // A missing file yields false, and SetFileWriteTime must not create it.
        QVERIFY(!SetFileWriteTime(env.path("MISSING.TXT"), env.clock.now()));
        QVERIFY(!QFileInfo::exists(env.path("MISSING.TXT")));
    }
};

QTEST_GUILESS_MAIN(FileUtilitiesTest)
#include "tst_fileutilities.moc"
