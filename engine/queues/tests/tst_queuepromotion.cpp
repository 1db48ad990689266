/*
 * Drives QueuePromotion::CheckForNewPriFiles, which takes files from the priority directories
 * KvPri1 to KvPri10 into the transmit directory KvXmit and onto queues 0 to 9, one file per
 * directory per call. Promotion wires a QueueFixture's config into a QueueState, a
 * TransmitStatistics, a FileCompression and the QueuePromotion under test. Its callFor repeats the
 * call on the fixture's manual clock, so retry and report timing can be measured. The cases cover
 * copy numbers, upper-casing, the overwrite and compression options, oversized products, and files
 * that cannot be read, copied or deleted. Tests that need the file system to hold or refuse a file
 * skip themselves when it cannot.
 */
#include "engine/queues/tests/DeletionBlocker.h"
#include "engine/queues/FileCompression.h"
#include "common/LabelBoard.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/QueuePromotion.h"
#include "engine/queues/QueueState.h"
#include "tests/support/FileLease.h"
#include "tests/support/FileSizeLimit.h"
#include "engine/queues/TransmitStatistics.h"
#include "tests/support/WithoutCapabilities.h"

#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::kestrova;

class QueuePromotionTest : public QObject
{
    Q_OBJECT

private:
    // Members are initialised in declaration order, so statistics, compression and promotion each
    // receive a config and objects that already exist. Reordering the fields would hand them
    // members not yet built.
    struct Promotion
    {
        Promotion()
            : queues(labels)
            , statistics(f.settings.config(), labels)
            , compression(f.settings.config(), statistics)
            , promotion(f.settings.config(), queues, compression)
        {
        }

        // Calls CheckForNewPriFiles every 10 ms of the manual clock for the time given;
        // beforeCall sees the milliseconds passed so far.
        void callFor(qint64 milliseconds, const std::function<void(qint64)> &beforeCall = {})
        {
            // The bound is inclusive, so milliseconds / 10 + 1 calls are made: callFor(0) makes
            // one call at the current time, and callFor(290) makes 30, at 0 to 290 ms. The clock
            // moves after each call, so a following callFor starts where this one stopped, e.g. at
            // 300 ms after callFor(290).
            for (qint64 elapsed = 0; elapsed <= milliseconds; elapsed += 10) {
                if (beforeCall)
                    beforeCall(elapsed);
                promotion.CheckForNewPriFiles();
                f.env.clock.advance(10);
            }
        }

        QueueFixture f;
        LabelBoard labels;
        QueueState queues;
        TransmitStatistics statistics;
        FileCompression compression;
        QueuePromotion promotion;
    };

private slots:
    void emptyPriorityDirectories_changeNothing()
    {
        Promotion p;
        p.promotion.CheckForNewPriFiles();
        for (int index = 0; index < 10; ++index)
            QCOMPARE(p.queues.entries(index), QStringList());
        QCOMPARE(p.f.filesIn("KvXmit"), QStringList());
        QCOMPARE(p.f.logLines(), QStringList());
    }

    // KvPri7 holds two files but only one leaves it on the first call, and which one depends on
    // listing order, so only counts are checked for queue 6. The promoted copy keeps the source's
    // modification time.
    void oneFilePerDirectoryPerCall_intoTransmitDirectoryAndQueue()
    {
        Promotion p;
        p.f.put("KvPri1/ABC.TXT", "first");
        p.f.put("KvPri7/ZFPSFOCA.TXT", "seventh");
        p.f.put("KvPri7/SAHOUS.TXT", "seventh again");
        const QDateTime written(QDate(2026, 3, 1), QTime(23, 0, 0));
        QFile routed(p.f.data("KvPri1/ABC.TXT"));
        QVERIFY(routed.open(QIODevice::ReadWrite));
        QVERIFY(routed.setFileTime(written, QFileDevice::FileModificationTime));
        routed.close();

        p.promotion.CheckForNewPriFiles();

        QCOMPARE(p.queues.entries(0), QStringList{"ABC.TXT"});
        QCOMPARE(p.queues.entries(6).size(), 1);
        QCOMPARE(p.f.filesIn("KvPri1"), QStringList());
        QCOMPARE(p.f.filesIn("KvPri7").size(), 1);
        QCOMPARE(p.f.bytes("KvXmit/ABC.TXT"), QByteArray("first"));
        QCOMPARE(QFileInfo(p.f.data("KvXmit/ABC.TXT")).lastModified(), written);

        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.queues.entries(6).size(), 2);
        QCOMPARE(p.f.filesIn("KvPri7"), QStringList());
        QCOMPARE(p.f.filesIn("KvXmit"), (QStringList{"ABC.TXT", "SAHOUS.TXT", "ZFPSFOCA.TXT"}));
    }

    // The queued older file keeps its name and content. The newcomer gets the first free copy
    // number, .1, and no log line is written.
    void nameTakenInTransmitDirectory_queuedWithCopyNumber()
    {
        Promotion p;
        p.f.put("KvXmit/ZFPSFOCA.TXT", "older");
        p.queues.append(1, "ZFPSFOCA.TXT");
        p.f.put("KvPri2/ZFPSFOCA.TXT", "newer");

        p.promotion.CheckForNewPriFiles();

        QCOMPARE(p.queues.entries(1), (QStringList{"ZFPSFOCA.TXT", "ZFPSFOCA.TXT.1"}));
        QCOMPARE(p.f.bytes("KvXmit/ZFPSFOCA.TXT"), QByteArray("older"));
        QCOMPARE(p.f.bytes("KvXmit/ZFPSFOCA.TXT.1"), QByteArray("newer"));
        QCOMPARE(p.f.logLines(), QStringList());
    }

    // KvPri10 feeds queue 9, and the name is upper-cased both in the queue and in KvXmit.
    void mixedCaseName_queuedUpperCase()
    {
        Promotion p;
        p.f.put("KvPri10/FillFile.txt", "fill");
        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.queues.entries(9), QStringList{"FILLFILE.TXT"});
        QCOMPARE(p.f.bytes("KvXmit/FILLFILE.TXT"), QByteArray("fill"));
        QCOMPARE(p.f.filesIn("KvPri10"), QStringList());
    }

    // In every row the arriving file goes to KvPri2, queue 1. A queued entry of the same product,
    // under the same name, a copy-numbered name or the .ZIP name, is replaced in place, its old
    // file removed and the replacement logged. Only the first such entry after any head being sent
    // is replaced; with no match the file is appended and nothing is logged.
    void overwrite_data()
    {
        QTest::addColumn<QString>("sending");       // head being sent, empty when idle
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QStringList>("queueAfter");
        QTest::addColumn<QStringList>("transmitAfter");
        QTest::addColumn<QString>("logged");        // the product named in the log line, empty for none

        QTest::newRow("idle: same name replaced in place")
            << "" << QStringList{"ZFPSFOCA.TXT", "OTHER.TXT"} << "ZFPSFOCA.TXT"
            << QStringList{"ZFPSFOCA.TXT", "OTHER.TXT"} << QStringList{"OTHER.TXT", "ZFPSFOCA.TXT"} << "ZFPSFOCA.TXT";
        QTest::newRow("idle: archive of the same product replaced")
            << "" << QStringList{"ABC.ZIP"} << "ABC.TXT" << QStringList{"ABC.TXT"} << QStringList{"ABC.TXT"} << "ABC.TXT";
        // The head being sent never counts as a match. With no file of that name in KvXmit, the
        // newcomer takes the plain name and nothing is logged.
        QTest::newRow("sending: head protected, appended")
            << "ABC.TXT" << QStringList{"ABC.TXT"} << "ABC.TXT" << QStringList{"ABC.TXT", "ABC.TXT"}
            << QStringList{"ABC.TXT"} << "";
        // ABC.TXT.1 is the first match after the head, so its entry becomes ABC.TXT and its file
        // goes, while the later ABC.ZIP stays queued with its file.
        QTest::newRow("sending: first match after the head")
            << "ABC.TXT" << QStringList{"ABC.TXT", "X.TXT", "ABC.TXT.1", "ABC.ZIP"} << "ABC.TXT"
            << QStringList{"ABC.TXT", "X.TXT", "ABC.TXT", "ABC.ZIP"} << QStringList{"ABC.TXT", "ABC.ZIP", "X.TXT"}
            << "ABC.TXT";
        QTest::newRow("idle: only the first of two replaced")
            << "" << QStringList{"ABC.TXT", "ABC.TXT.1"} << "ABC.TXT"
            << QStringList{"ABC.TXT", "ABC.TXT.1"} << QStringList{"ABC.TXT", "ABC.TXT.1"} << "ABC.TXT";
        QTest::newRow("no queued file of the product")
            << "" << QStringList{"OTHER.TXT"} << "ABC.TXT" << QStringList{"OTHER.TXT", "ABC.TXT"}
            << QStringList{"ABC.TXT", "OTHER.TXT"} << "";
    }
    void overwrite()
    {
        QFETCH(QString, sending);
        QFETCH(QStringList, queued);
        QFETCH(QString, arrives);
        QFETCH(QStringList, queueAfter);
        QFETCH(QStringList, transmitAfter);
        QFETCH(QString, logged);
        Promotion p;
        // The option's index is the zero-based queue index, so OverWrite(1) governs KvPri2;
        // overwrite_optionOfAnotherPriority_doesNotApply shows that OverWrite(2) does not.
        p.f.settings.setText(Setting::OverWrite(1), "1");
        for (const QString &name : queued) {
            p.queues.append(1, name);
            // The head's file is left out of KvXmit, as sending has already moved it, so the
            // arriving name is free there.
            if (name != sending)
                p.f.put("KvXmit/" + name, "older");
        }
        if (!sending.isEmpty())
            p.queues.setSending(1, {sending, 3, 5});
        p.f.put("KvPri2/" + arrives, "newer");

        p.promotion.CheckForNewPriFiles();

        QCOMPARE(p.queues.entries(1), queueAfter);
        QCOMPARE(p.f.filesIn("KvXmit"), transmitAfter);
        QCOMPARE(p.f.bytes("KvXmit/" + arrives), QByteArray("newer"));
        QCOMPARE(p.f.filesIn("KvPri2"), QStringList());
        // The log line carries the fixture clock's time stamp and the one-based priority.
        const QStringList expectedLog = logged.isEmpty()
            ? QStringList()
            : QStringList{"03/02/26 10:00:00 Priority 2   Overwrite " + logged + ", newer file received"};
        QCOMPARE(p.f.logLines(), expectedLog);
    }

    // With the option set only for another queue, the newcomer is appended under a copy number
    // instead of replacing the entry.
    void overwrite_optionOfAnotherPriority_doesNotApply()
    {
        Promotion p;
        p.f.settings.setText(Setting::OverWrite(2), "1");
        p.f.put("KvXmit/ABC.TXT", "older");
        p.queues.append(1, "ABC.TXT");
        p.f.put("KvPri2/ABC.TXT", "newer");
        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.queues.entries(1), (QStringList{"ABC.TXT", "ABC.TXT.1"}));
    }

    // CompressPri(4) covers KvPri5. A five-byte file would not shrink in an archive, so it is
    // queued plain under its own name.
    void compressOption_fileTooSmallToGainFromZipping_queuedPlain()
    {
        Promotion p;
        p.f.settings.setText(Setting::CompressPri(4), "1");
        p.f.put("KvPri5/ABC.TXT", "plain");
        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.queues.entries(4), QStringList{"ABC.TXT"});
        QCOMPARE(p.f.bytes("KvXmit/ABC.TXT"), QByteArray("plain"));
    }

    // The archive name is the listed name upper-cased, with its extension and any copy number
    // replaced by .ZIP. The member inside keeps the name exactly as listed, e.g. zfpsfoca.txt or
    // ZFPSFOCA.TXT.2. When the archive name is taken it gets a copy number, giving ZFPSFOCA.ZIP.1.
    void compressOption_textThatZipsSmall_queuedAsItsArchive_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("alreadyInTransmit");
        QTest::addColumn<QString>("queued");
        QTest::newRow("text product") << "ZFPSFOCA.TXT" << QStringList() << "ZFPSFOCA.ZIP";
        QTest::newRow("member keeps the name it was routed under") << "zfpsfoca.txt" << QStringList() << "ZFPSFOCA.ZIP";
        QTest::newRow("name with a copy number") << "ZFPSFOCA.TXT.2" << QStringList() << "ZFPSFOCA.ZIP";
        QTest::newRow("archive name taken") << "ZFPSFOCA.TXT" << QStringList{"ZFPSFOCA.ZIP"} << "ZFPSFOCA.ZIP.1";
    }
    void compressOption_textThatZipsSmall_queuedAsItsArchive()
    {
        QFETCH(QString, listed);
        QFETCH(QStringList, alreadyInTransmit);
        QFETCH(QString, queued);
        Promotion p;
        p.f.settings.setText(Setting::CompressPri(4), "1");
        QByteArray text;
        // Fourteen line variants repeated make text that compresses well. It is cut to exactly
        // 50000 bytes so the statistics can be compared with a fixed number.
        for (int line = 0; text.size() < 50000; ++line)
            text += QByteArray("FORECAST PERIOD ") + QByteArray::number(line % 14) + " PARTLY CLOUDY. HIGHS IN THE 60S.\r\n";
        text.truncate(50000);
        p.f.put("KvPri5/" + listed, text);
        for (const QString &name : alreadyInTransmit)
            p.f.put("KvXmit/" + name, "queued earlier");

        p.promotion.CheckForNewPriFiles();

        QCOMPARE(p.queues.entries(4), QStringList{queued});
        QCOMPARE(p.f.filesIn("KvPri5"), QStringList());
        QCOMPARE(p.f.filesIn("KvXmit"), alreadyInTransmit + QStringList{queued});
        QCOMPARE(zipMembers(p.f.data("KvXmit/" + queued)), (QMap<QByteArray, QByteArray>{{listed.toUtf8(), text}}));
        const qint64 archiveSize = QFileInfo(p.f.data("KvXmit/" + queued)).size();
        // Under 12000 bytes means at least about a fourfold gain, e.g. 50000 / 11999 ≈ 4.17.
        QVERIFY(archiveSize < 12000);
        // The statistics add the original size and the archive size, and the ratio is their
        // quotient taken as a float.
        QCOMPARE(p.statistics.uncompressedBytes(), 50000);
        QCOMPARE(p.statistics.compressedBytes(), archiveSize);
        QCOMPARE(p.statistics.compressionRatio(), float(50000.0 / double(archiveSize)));
    }

    void compressOption_incompressibleFile_queuedPlainAndCountedAtItsSize()
    {
        Promotion p;
        p.f.settings.setText(Setting::CompressPri(1), "1");
        QByteArray image(10000, '\0');
        QRandomGenerator generator(9);
        // fillRange writes 2500 random 32-bit words, 10000 / 4, covering every byte. The fixed
        // seed 9 makes the same image on every run.
        generator.fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
        p.f.put("KvPri2/RADAR.GIF", image);
        p.f.put("KvXmit/RADAR.GIF", "queued earlier");

        p.promotion.CheckForNewPriFiles();

        // Compression is tried but not kept, so the plain file is queued with copy number .1
        // because RADAR.GIF is taken. It is counted at its own size on both sides, giving a ratio
        // of 1.
        QCOMPARE(p.queues.entries(1), QStringList{"RADAR.GIF.1"});
        QCOMPARE(p.f.filesIn("KvXmit"), (QStringList{"RADAR.GIF", "RADAR.GIF.1"}));
        QCOMPARE(p.f.bytes("KvXmit/RADAR.GIF.1"), image);
        QCOMPARE(p.f.filesIn("KvPri2"), QStringList());
        QCOMPARE(p.statistics.uncompressedBytes(), 10000);
        QCOMPARE(p.statistics.compressedBytes(), 10000);
        QCOMPARE(p.statistics.compressionRatio(), 1.0f);
    }

    // Room on the disk for the file but not for its archive, which a file that does not
    // compress makes a little larger.
    void compressOption_archiveCannotBeWritten_plainFileQueuedAndLogged()
    {
        Promotion p;
        p.f.settings.setText(Setting::CompressPri(2), "1");
        QByteArray bytes(5000, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        p.f.put("KvPri3/ZFPSFOCA.TXT", bytes);
        {
            FileSizeLimit full(5050);
            p.promotion.CheckForNewPriFiles();
        }

        QCOMPARE(p.queues.entries(2), QStringList{"ZFPSFOCA.TXT"});
        QCOMPARE(p.f.filesIn("KvXmit"), QStringList{"ZFPSFOCA.TXT"});
        QCOMPARE(p.f.bytes("KvXmit/ZFPSFOCA.TXT"), bytes);
        QCOMPARE(p.f.filesIn("KvPri3"), QStringList());
        // The failed archive is logged but raises no shown error, and nothing reaches the
        // statistics because no archive was kept.
        QCOMPARE(p.f.logLines().size(), 1);
        QVERIFY(p.f.logLines().constFirst().contains(" CompressFile Create Zip Error "));
        QCOMPARE(p.statistics.uncompressedBytes(), 0);
        QCOMPARE(p.statistics.compressedBytes(), 0);
        QVERIFY(p.f.env.errors.shown.isEmpty());
    }

    void compressOption_transmitDirectoryUnwritable_fileStaysAndTheReasonIsLogged()
    {
        Promotion p;
        p.f.settings.setText(Setting::CompressPri(2), "1");
        p.f.put("KvPri3/ZFPSFOCA.TXT", QByteArray(5000, 'x'));
        // The blocker on KvXmit keeps anything from being written there. Promotion of the file
        // fails entirely, the source stays in KvPri3, and both a log line and a shown error
        // result.
        DeletionBlocker blocker(p.f.data("KvXmit"));
        if (!blocker.blocked())
            QSKIP("this file system cannot keep files from being written");

        p.promotion.CheckForNewPriFiles();
        blocker.release();

        QCOMPARE(p.queues.entries(2), QStringList());
        QCOMPARE(p.f.filesIn("KvPri3"), QStringList{"ZFPSFOCA.TXT"});
        QCOMPARE(p.f.filesIn("KvXmit"), QStringList());
        QVERIFY(p.f.logLines().constFirst().contains(" CompressFile Create Zip Error "));
        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].contains("CheckForNewPriFiles"));

        // Once released, the next call retries the same file. As 5000 repeated bytes compress
        // well, it queues the archive ZFPSFOCA.ZIP, holding the original member name.
        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.queues.entries(2), QStringList{"ZFPSFOCA.ZIP"});
        QCOMPARE(zipMembers(p.f.data("KvXmit/ZFPSFOCA.ZIP")),
                 (QMap<QByteArray, QByteArray>{{"ZFPSFOCA.TXT", QByteArray(5000, 'x')}}));
    }

    void copyFailure_isReportedAndTheFileWaitsInItsDirectory()
    {
        Promotion p;
        // Removing KvXmit makes every copy into it fail.
        QDir(p.f.data("KvXmit")).removeRecursively();
        p.f.put("KvPri3/abc.txt", "waiting");

        p.promotion.CheckForNewPriFiles();

        QCOMPARE(p.queues.entries(2), QStringList());
        QCOMPARE(p.f.filesIn("KvPri3"), QStringList{"abc.txt"});
        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].contains("CheckForNewPriFiles"));
        // The shown error ends with the source name as listed, in lower case, not the upper-cased
        // queue name.
        QVERIFY(p.f.env.errors.shown[0].endsWith("Additional Information: \r\n File Name: abc.txt"));
        // A second call at the same clock time shows no second error.
        p.promotion.CheckForNewPriFiles();
        QCOMPARE(p.f.env.errors.shown.size(), 1);
    }

    // The file that cannot be read is the first the directory lists, so that it would hold
    // back every file behind it; it is reported once, rests for longer each time it fails
    // again, and goes out once it can be read.
    void unreadableFile_isReportedOnceAndTheRestOfItsDirectoryGoesOut()
    {
        Promotion p;
        for (const QString &name : QStringList{"AAA.TXT", "BBB.TXT", "CCC.TXT"})
            p.f.put("KvPri2/" + name, "product " + name.toUtf8());
        const QString unreadable = p.f.firstListed("KvPri2");
        const QByteArray unreadablePath = QFile::encodeName(p.f.data("KvPri2/" + unreadable));
        QCOMPARE(::chmod(unreadablePath.constData(), 0), 0);
        // Dropping the capabilities that bypass file permissions makes mode 000 take effect even
        // for a privileged run. The probe open then checks that the file really cannot be read.
        const WithoutCapabilities unprivileged({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
        const int probe = ::open(unreadablePath.constData(), O_RDONLY);
        if (probe >= 0) {
            ::close(probe);
            QSKIP("this run reads files of mode 000 and cannot give up that right");
        }

        // Over 301 calls in 3 s, the two readable files go and the unreadable one stays, with
        // exactly one error shown.
        p.callFor(3000);

        QCOMPARE(p.queues.entries(1).size(), 2);
        QVERIFY(!p.queues.entries(1).contains(unreadable));
        QCOMPARE(p.f.filesIn("KvPri2"), QStringList{unreadable});
        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].contains("Error # -2147220499\r\n"));
        QVERIFY(p.f.env.errors.shown[0].contains("Copy File Failed: dll error - 5 "));
        QVERIFY(p.f.env.errors.shown[0].endsWith(" File Name: " + unreadable));

        QCOMPARE(::chmod(unreadablePath.constData(), 0644), 0);
        // After read permission returns, 60 s of calls are enough for the resting file to be tried
        // again. It is queued last, after the two that passed it, and no second error is shown.
        p.callFor(60000);
        QCOMPARE(p.queues.entries(1).size(), 3);
        QCOMPARE(p.queues.entries(1).constLast(), unreadable);
        QCOMPARE(p.f.bytes("KvXmit/" + unreadable), "product " + unreadable.toUtf8());
        QCOMPARE(p.f.filesIn("KvPri2"), QStringList());
        QCOMPARE(p.f.env.errors.shown.size(), 1);
    }

    void productWithMoreBlocksThanTheHeaderCounts_isRefusedIntoTheRejectedFolder()
    {
        Promotion p;
        // With the size limit at 200000000 bytes, the 102400000-byte file is under it. It is
        // refused for its 100000 blocks of 1024 bytes, one more than the 99999 a header counts.
        p.f.setStartupValue(Setting::MaxProductSize, "200000000");
        QFile big(p.f.data("KvPri5/HUGE.DAT"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize sets the length without writing any content.
        QVERIFY(big.resize(qint64(100000) * 1024));
        big.close();
        p.f.put("KvPri5/NEXT.TXT");

        // Both files are in KvPri5 and one leaves per call, so the two calls of callFor(10) set
        // HUGE.DAT aside and queue NEXT.TXT.
        p.callFor(10);

        QCOMPARE(p.queues.entries(4), QStringList{"NEXT.TXT"});
        QCOMPARE(p.f.filesIn("KvPri5"), QStringList());
        QCOMPARE(p.f.filesIn("KvRejected"), QStringList{"HUGE.DAT"});
        QCOMPARE(p.f.logFrom("CheckForNewPriFiles"),
                 QStringList{"Refused HUGE.DAT: 102400000 bytes in 100000 blocks, more than the 99999 blocks a packet "
                             "header can count; set aside as KvRejected/HUGE.DAT"});
        QVERIFY(p.f.env.errors.shown.isEmpty());
    }

    // Deletions at 0, 100 and 200 ms meet the holder; released at 250 ms, the file goes
    // with the retry at 300 ms.
    void sourceHeldBriefly_retriedAtLaterCalls()
    {
        Promotion p;
        p.f.put("KvPri4/ABC.TXT");
        DeletionBlocker blocker(p.f.data("KvPri4"));
        if (!blocker.blocked())
            QSKIP("this file system cannot keep files from being deleted");

        // The release comes before the call at 250 ms, but the next deletion retry is due only at
        // 300 ms. The file is therefore still in KvPri4 after the call at 290 ms.
        p.callFor(290, [&](qint64 elapsed) {
            if (elapsed == 250)
                blocker.release();
        });
        QCOMPARE(p.f.filesIn("KvPri4"), QStringList{"ABC.TXT"});
        // This single call runs at 300 ms and the deletion succeeds. The file was queued only once
        // and no error is shown.
        p.callFor(0);

        QCOMPARE(p.f.filesIn("KvPri4"), QStringList());
        QCOMPARE(p.queues.entries(3), QStringList{"ABC.TXT"});
        QVERIFY(p.f.env.errors.shown.isEmpty());
    }

    // Twenty retries in all, shared: each file is retried ten times, 100 ms apart, and
    // both are reported at 1000 ms.
    void sourcesHeldThroughout_retryBudgetSharedByTheCalls()
    {
        Promotion p;
        p.f.put("KvPri4/ABC.TXT");
        p.f.put("KvPri8/DEF.TXT");
        DeletionBlocker fourth(p.f.data("KvPri4"));
        DeletionBlocker eighth(p.f.data("KvPri8"));
        if (!fourth.blocked() || !eighth.blocked())
            QSKIP("this file system cannot keep files from being deleted");

        // Calls at 0 to 990 ms stay silent. The call at 1000 ms reports both files, the KvPri4
        // file first.
        p.callFor(990);
        QCOMPARE(p.f.env.errors.shown.size(), 0);
        p.callFor(0);

        QCOMPARE(p.f.env.errors.shown.size(), 2);
        QVERIFY(p.f.env.errors.shown[0].endsWith(" File Name: ABC.TXT"));
        QVERIFY(p.f.env.errors.shown[1].endsWith(" File Name: DEF.TXT"));
        // Each copy was made before its deletion failed, so both files are queued despite the
        // errors.
        QCOMPARE(p.queues.entries(3), QStringList{"ABC.TXT"});
        QCOMPARE(p.queues.entries(7), QStringList{"DEF.TXT"});
    }

    // The other priorities go on while a held copy waits; the held one gets its twenty
    // attempts, 100 ms apart, and is reported after two seconds.
    void sourceHeldForCopy_otherPrioritiesGoOnAndItIsReportedAfterTwoSeconds()
    {
        Promotion p;
        p.f.put("KvPri4/HELD.TXT");
        // The lease is taken before FREE.TXT exists, so only HELD.TXT is held, and copying it
        // fails while the lease lasts.
        FileLease lease(p.f.data("KvPri4/HELD.TXT"));
        if (!lease.held())
            QSKIP("this file system takes no leases");
        p.f.put("KvPri7/FREE.TXT");

        // One call at 0 ms queues FREE.TXT from KvPri7 while HELD.TXT waits.
        p.callFor(0);
        QCOMPARE(p.queues.entries(6), QStringList{"FREE.TXT"});
        QCOMPARE(p.queues.entries(3), QStringList());

        p.f.put("KvPri7/NEXT.TXT");
        // Calls run from 10 to 1990 ms and NEXT.TXT still goes through. The clock ends at 2000 ms,
        // where the next call reports HELD.TXT.
        p.callFor(1980);
        QCOMPARE(p.queues.entries(6), (QStringList{"FREE.TXT", "NEXT.TXT"}));
        QCOMPARE(p.f.env.errors.shown.size(), 0);
        p.callFor(0);

        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].contains("Copy File Failed: dll error - "));
        QVERIFY(p.f.env.errors.shown[0].endsWith(" File Name: HELD.TXT"));
        // After the report, HELD.TXT is neither queued nor removed from its directory.
        QCOMPARE(p.queues.entries(3), QStringList());
        QCOMPARE(p.f.filesIn("KvPri4"), QStringList{"HELD.TXT"});
    }

    // A source that cannot be deleted once queued (a directory that only takes new files)
    // goes on air once and is reported once; its deletion is tried again until it goes.
    void sourceThatCannotBeDeleted_queuedOnceAndReportedOnce()
    {
        Promotion p;
        p.f.put("KvPri4/ABC.TXT");
        DeletionBlocker blocker(p.f.data("KvPri4"));
        if (!blocker.blocked())
            QSKIP("this file system cannot keep files from being deleted");

        // Thirty seconds of calls: the file is copied and queued once, and one error is shown when
        // the deletion fails.
        p.callFor(30000);
        QCOMPARE(p.queues.entries(3), QStringList{"ABC.TXT"});
        QCOMPARE(p.f.filesIn("KvXmit"), QStringList{"ABC.TXT"});
        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].endsWith(" File Name: ABC.TXT"));

        // Sent meanwhile: still not queued again.
        p.queues.removeHead(3);
        QVERIFY(QFile::remove(p.f.data("KvXmit/ABC.TXT")));
        // With its queue entry and copy gone, the source still in KvPri4 is not promoted again.
        p.callFor(30000);
        QCOMPARE(p.queues.entries(3), QStringList());
        QCOMPARE(p.f.filesIn("KvPri4"), QStringList{"ABC.TXT"});

        blocker.release();
        // Once deletions can succeed, 61 s of calls let the retried deletion remove the source,
        // with no second queue entry and no second error.
        p.callFor(61000);
        QCOMPARE(p.f.filesIn("KvPri4"), QStringList());
        QCOMPARE(p.queues.entries(3), QStringList());
        QCOMPARE(p.f.env.errors.shown.size(), 1);
    }

    // While the transmit directory has no room, the files of a directory wait in their
    // order: a small one never overtakes a larger one that did not fit.
    void transmitDirectoryFull_productsKeepTheirOrder()
    {
        Promotion p;
        p.f.put("KvPri4/FIRST.TXT");
        p.f.put("KvPri4/SECOND.TXT");
        // Listing order need not follow the names, so the roles come from the order the directory
        // gives. The first-listed file is then rewritten to 8000 bytes, twice the 4000-byte limit,
        // and the second to five bytes.
        const QString first = p.f.firstListed("KvPri4");
        const QString second = first == "FIRST.TXT" ? "SECOND.TXT" : "FIRST.TXT";
        p.f.put("KvPri4/" + first, QByteArray(8000, 'a'));
        p.f.put("KvPri4/" + second, "small");
        {
            FileSizeLimit full(4000);
            // Over 3 s the small file would fit, but it is held back behind the larger one.
            p.callFor(3000);
            QCOMPARE(p.queues.entries(3), QStringList());
        }
        QCOMPARE(p.f.env.errors.shown.size(), 1);
        QVERIFY(p.f.env.errors.shown[0].endsWith(" File Name: " + first));

        // With the limit lifted, both go in their listed order and the large file arrives whole.
        p.callFor(10000);
        QCOMPARE(p.queues.entries(3), (QStringList{first, second}));
        QCOMPARE(p.f.bytes("KvXmit/" + first), QByteArray(8000, 'a'));
    }
};

QTEST_GUILESS_MAIN(QueuePromotionTest)
#include "tst_queuepromotion.moc"
