/*
 * Drives PrioritySending::CheckPriorityLists through a Sender fixture, where each call stands for
 * one send tick. The fixture joins a QueueFixture, a label board, queue state, transmit
 * statistics, a fake packet builder and an adjustable output byte count. Tests place files in
 * KvXmit and their names on the priority lists, then tick. After that they check the returned
 * packets, the lblSending_N texts, the statistics counters, the files in KvXmit, KvSent and
 * KvPri10, and the log lines. The fake builders return "NAME N" for block N, so a sequence of
 * ticks shows which block of which file went out, and an empty string means no packet.
 */
#include "tests/support/FileSizeLimit.h"
#include "common/LabelBoard.h"
#include "engine/queues/PrioritySending.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/QueueState.h"
#include "common/RunTimeError.h"
#include "engine/queues/TransmitStatistics.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Block length used by both fake builders to turn a file length into a block count.
constexpr int BlockSize = 1024;

// Stands in for the packet builder: the block total from the file's length, and a
// packet naming the file and block, or nothing past the end or for a missing file.
std::optional<QByteArray> fakeMakePacket(PacketBlock &block)
{
    // Reset first so that a missing file reports zero blocks.
    block.TotalBlocks = 0;
    const QFileInfo file(block.CurrentFile);
    if (!file.exists())
        return std::nullopt;
    // Rounds up: a 3062-byte file gives (3062 + 1023) / 1024 = 3 blocks, and an empty file gives
    // 0.
    block.TotalBlocks = qint32((file.size() + BlockSize - 1) / BlockSize);
    // CurrentBlock counts from 1, so asking for block TotalBlocks + 1 yields nothing.
    if (block.CurrentBlock > block.TotalBlocks)
        return std::nullopt;
    return (file.fileName() + " " + QString::number(block.CurrentBlock)).toUtf8();
}

// Like fakeMakePacket, with the first data byte of the block in place of the file name.
std::optional<QByteArray> firstByteMakePacket(PacketBlock &block)
{
    // Called first so TotalBlocks is set even when the file cannot be opened or positioned, in
    // which case the named result is returned unchanged.
    const std::optional<QByteArray> named = fakeMakePacket(block);
    QFile file(block.CurrentFile);
    // Block N starts at byte (N - 1) * BlockSize, so block 2 starts at 1024.
    if (!named || !file.open(QIODevice::ReadOnly) || !file.seek(qint64(block.CurrentBlock - 1) * BlockSize))
        return named;
    return file.read(1) + " " + QByteArray::number(block.CurrentBlock);
}

QByteArray blocks(int count)
{
    // Ten bytes short of count full blocks, so the rounded-up count is still count: blocks(3) is
    // 3062 bytes and gives 3 blocks.
    return QByteArray(count * BlockSize - 10, 'x');
}

} // namespace

class PrioritySendingTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so sending, declared last, is built after the
    // queues, statistics and outputCount it uses. Its output-count lambda reads outputCount on
    // every call, so a test can change the value after construction.
    struct Sender
    {
        explicit Sender(PrioritySending::MakePacketHook makePacket = fakeMakePacket)
            : queues(labels)
            , statistics(f.settings.config(), labels)
            , sending(f.settings.config(), queues, statistics, std::move(makePacket), [this] { return outputCount; })
        {
        }

        // Queues a file of priority p (1 to 10) the way promotion leaves it.
        void queue(int priority, const QString &name, const QByteArray &bytes)
        {
            f.put("KvXmit/" + name, bytes);
            // Lists are zero-based, so priority 4 goes on list 3; this is why the tests read
            // entries(3), sending(3) and lblSending_3 for it.
            queues.append(priority - 1, name);
        }

        // One tick: the packet built, if any, is sent.
        QString tick()
        {
            // A tick that builds no packet comes back as an empty string.
            return QString::fromUtf8(sending.CheckPriorityLists().value_or(QByteArray()));
        }

        QStringList ticks(int count)
        {
            QStringList packets;
            for (int i = 0; i < count; ++i)
                packets.append(tick());
            return packets;
        }

        QueueFixture f;
        LabelBoard labels;
        QueueState queues;
        TransmitStatistics statistics;
        qint64 outputCount = 0;
        PrioritySending sending;
    };

private slots:
    // With every list empty, a tick copies FillFile.txt into KvPri10, stamps the copy with the
    // clock's time and counts one fill.
    void nothingToSend_insertsFillFileAndCounts()
    {
        Sender s;
        s.f.env.writeBytes("FillFile.txt", "fill text");
        s.f.env.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(11, 30, 15)));

        QCOMPARE(s.tick(), QString());

        QCOMPARE(s.f.bytes("KvPri10/FillFile.txt"), QByteArray("fill text"));
        QCOMPARE(QFileInfo(s.f.data("KvPri10/FillFile.txt")).lastModified(), s.f.env.clock.now());
        QCOMPARE(s.statistics.today().fillsSent, 1);
    }

    // The fill is counted even when there is no FillFile.txt to copy.
    void nothingToSend_missingFillFile_insertsNothingButCounts()
    {
        Sender s;
        s.tick();
        QCOMPARE(s.f.filesIn("KvPri10"), QStringList());
        QCOMPARE(s.statistics.today().fillsSent, 1);
    }

    void threeBlockFile_sentBlockByBlockThenFreed()
    {
        Sender s;
        s.queue(4, "ZFPSFOCA.TXT", blocks(3));
        // The active-file labels are preset to this file's name and block so the test can see them
        // cleared when the file finishes.
        s.labels.setText("lblActivefile", "ZFPSFOCA.TXT");
        s.labels.setText("lblBlkPktNum", " 3");
        s.labels.setText("lblBlkPktTot", " 3");
        QStringList labels;

        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s.tick(), "ZFPSFOCA.TXT " + QString::number(i + 1));
            labels.append(s.labels.text("lblSending_3"));
        }
        QCOMPARE(labels, (QStringList{"Sending ZFPSFOCA.TXT: 1 of 3", "Sending ZFPSFOCA.TXT: 2 of 3",
                                      "Sending ZFPSFOCA.TXT: 3 of 3"}));
        QCOMPARE(s.queues.entries(3), QStringList{"ZFPSFOCA.TXT"});

        // The tick after the last block returns nothing. It finishes the file: the entry is
        // dropped, the label reverts, nextBlock returns to 1, the file is counted as sent and it
        // moves from KvXmit to KvSent.
        QCOMPARE(s.tick(), QString());
        QCOMPARE(s.queues.entries(3), QStringList());
        QCOMPARE(s.labels.text("lblSending_3"), "Priority 4");
        QCOMPARE(s.queues.sending(3).sentName, QString());
        QCOMPARE(s.queues.sending(3).nextBlock, 1);
        QCOMPARE(s.statistics.today().filesSent[3], 1);
        for (const QString &label : QStringList{"lblActivefile", "lblBlkPktNum", "lblBlkPktTot"})
            QCOMPARE(s.labels.text(label), QString());
        QCOMPARE(s.f.filesIn("KvXmit"), QStringList());
        QCOMPARE(s.f.filesIn("KvSent"), QStringList{"ZFPSFOCA.TXT"});
        QCOMPARE(s.statistics.today().fillsSent, 0);
    }

    void startOfFile_stampsSentCopyAndLogsQueuedTime()
    {
        Sender s;
        s.f.settings.setText(Setting::LogProgram, "1");
        s.queue(4, "ZFPSFOCA.TXT", "x");
        QFile queued(s.f.data("KvXmit/ZFPSFOCA.TXT"));
        QVERIFY(queued.open(QIODevice::ReadWrite));
        QVERIFY(queued.setFileTime(QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0)), QFileDevice::FileModificationTime));
        queued.close();
        s.f.env.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5)));

        s.tick();

        // The queued time 09:15:00 comes from the KvXmit file's modification time, and the send
        // time 10:00:05 comes from the clock.
        QCOMPARE(s.f.logLines(), QStringList{"03/02/26 10:00:05 Sending      ZFPSFOCA.TXT  - 4 - 03/02/26 09:15:00"});
        QCOMPARE(QFileInfo(s.f.data("KvSent/ZFPSFOCA.TXT")).lastModified(), s.f.env.clock.now());
    }

    void startOfFile_controlCharactersInName_loggedOnOneLine()
    {
        Sender s;
        s.f.settings.setText(Setting::LogProgram, "1");
        s.queue(2, "BAD\r\nNAME.TXT", "x");
        s.tick();
        const QStringList lines = s.f.logLines();
        QCOMPARE(lines.size(), 1);
        // CR and LF each become an underscore, giving "BAD__NAME.TXT" on a single line.
        QVERIFY2(lines.first().contains("Sending      BAD__NAME.TXT  - 2 - "), qPrintable(lines.first()));
    }

    // LogProgram is not set here, so starting a file writes no log line.
    void startOfFile_sentBlockLoggingOff_writesNoLine()
    {
        Sender s;
        s.queue(1, "ABC.TXT", "x");
        s.tick();
        QCOMPARE(s.f.logLines(), QStringList());
    }

    void higherPriority_interruptsBetweenBlocksAndLowerResumes()
    {
        Sender s;
        s.queue(5, "LONG.TXT", blocks(20));
        QCOMPARE(s.ticks(7), (QStringList{"LONG.TXT 1", "LONG.TXT 2", "LONG.TXT 3", "LONG.TXT 4", "LONG.TXT 5",
                                          "LONG.TXT 6", "LONG.TXT 7"}));
        s.queue(1, "URGENT.TXT", blocks(2));

        QCOMPARE(s.ticks(2), (QStringList{"URGENT.TXT 1", "URGENT.TXT 2"}));
        QCOMPARE(s.labels.text("lblSending_4"), "Sending LONG.TXT: 7 of 20");
        // The interrupted priority-5 file keeps its label at block 7 and its next block at 8 while
        // the urgent file is sent.
        QCOMPARE(s.queues.sending(4).nextBlock, 8);
        // The empty entry is the urgent file's finishing tick, and the long file then resumes at
        // block 8.
        QCOMPARE(s.ticks(3), (QStringList{"", "LONG.TXT 8", "LONG.TXT 9"}));
        QCOMPARE(s.labels.text("lblSending_0"), "Priority 1");
        QCOMPARE(s.statistics.today().filesSent[0], 1);
        QCOMPARE(s.statistics.today().filesSent[4], 1);
    }

    void queueOrder_twoFilesOfPriority2BeforeOneOfPriority3()
    {
        Sender s;
        s.queue(3, "C.TXT", blocks(1));
        s.queue(2, "A.TXT", blocks(2));
        s.queue(2, "B.TXT", blocks(1));
        // Each file needs one extra empty tick to finish: A takes 3 ticks, B 2 and C 2, and the
        // eighth tick finds the lists empty and sends a fill, so fillsSent is 1.
        QCOMPARE(s.ticks(8), (QStringList{"A.TXT 1", "A.TXT 2", "", "B.TXT 1", "", "C.TXT 1", "", ""}));
        QCOMPARE(s.statistics.today().fillsSent, 1);
    }

    void holdOff_outputBufferAndPendingPacket_data()
    {
        // The rows show 51 waiting output bytes holding off the build while 50 do not, and a
        // packet not yet handed on holding it off as well.
        QTest::addColumn<qint64>("outputCount");
        QTest::addColumn<QByteArray>("pending");
        QTest::addColumn<bool>("built");
        QTest::newRow("51 bytes waiting") << qint64(51) << QByteArray() << false;
        QTest::newRow("50 bytes waiting") << qint64(50) << QByteArray() << true;
        QTest::newRow("packet not yet handed on") << qint64(0) << QByteArray("earlier packet") << false;
    }
    void holdOff_outputBufferAndPendingPacket()
    {
        QFETCH(qint64, outputCount);
        QFETCH(QByteArray, pending);
        QFETCH(bool, built);
        Sender s;
        s.queue(1, "ABC.TXT", blocks(2));
        s.outputCount = outputCount;

        // When nothing is built, value_or keeps the pending packet, as a caller still holding it
        // would.
        const QByteArray packet = s.sending.CheckPriorityLists(!pending.isEmpty()).value_or(pending);

        QCOMPARE(packet, built ? QByteArray("ABC.TXT 1") : pending);
        QCOMPARE(s.labels.text("lblSending_0"), built ? "Sending ABC.TXT: 1 of 2" : "Priority 1");
        QCOMPARE(s.statistics.today().filesSent[0], built ? 1 : 0);
        // A held-off tick does not count as an empty queue, so no fill is sent.
        QCOMPARE(s.statistics.today().fillsSent, 0);
    }

    // Both rows give the first file zero blocks under the fake builder: an empty file, or no file
    // at all.
    void fileWithoutBlocks_finishesOnItsFirstCallWithoutPacket_data()
    {
        QTest::addColumn<bool>("queuedFileExists");
        QTest::newRow("empty file") << true;
        QTest::newRow("purged while queued") << false;
    }
    void fileWithoutBlocks_finishesOnItsFirstCallWithoutPacket()
    {
        QFETCH(bool, queuedFileExists);
        Sender s;
        s.queue(6, "GONE.TXT", {});
        if (!queuedFileExists)
            QVERIFY(QFile::remove(s.f.data("KvXmit/GONE.TXT")));
        s.queue(6, "NEXT.TXT", blocks(1));

        // The zero-block file finishes on its first call with no packet, is counted as sent, and
        // the next file goes out on the following tick.
        QCOMPARE(s.tick(), QString());

        QCOMPARE(s.queues.entries(5), QStringList{"NEXT.TXT"});
        QCOMPARE(s.labels.text("lblSending_5"), "Priority 6");
        QCOMPARE(s.statistics.today().filesSent[5], 1);
        QCOMPARE(s.tick(), "NEXT.TXT 1");
    }

    // The interrupted file keeps its own blocks when a file of the same name passes it.
    void sameNameInTwoPriorities_eachSendsItsOwnFile()
    {
        // The builder that reports each block's first byte lets the test tell the two same-named
        // files apart by content.
        Sender s(firstByteMakePacket);
        s.queue(5, "ABC.TXT", QByteArray(3 * BlockSize, 'a'));
        QCOMPARE(s.ticks(2), (QStringList{"a 1", "a 2"}));
        s.queue(2, "ABC.TXT", QByteArray(2 * BlockSize, 'b'));

        // KvXmit/ABC.TXT now holds the 'b' bytes, yet the resumed file still sends 'a' for its
        // block 3.
        QCOMPARE(s.ticks(5), (QStringList{"b 1", "b 2", "", "a 3", ""}));
        QCOMPARE(s.labels.text("lblSending_1"), "Priority 2");
        QCOMPARE(s.labels.text("lblSending_4"), "Priority 5");
        QCOMPARE(s.statistics.today().filesSent[1], 1);
        QCOMPARE(s.statistics.today().filesSent[4], 1);
    }

    void purgedFile_olderSentCopyOfTheSameName_isNotSentInItsPlace()
    {
        Sender s;
        s.f.put("KvSent/ABC.TXT", blocks(2));
        s.queues.append(0, "ABC.TXT");

        // Only a KvSent file of that name exists, so nothing is sent, the entry is dropped and the
        // old KvSent copy is deleted.
        QCOMPARE(s.tick(), QString());

        QCOMPARE(s.queues.entries(0), QStringList());
        QVERIFY(!QFileInfo::exists(s.f.data("KvSent/ABC.TXT")));
    }

    void copyToSentFails_fileStaysInTransmitDirectory()
    {
        Sender s;
        // Without KvSent the copy fails; the file stays in KvXmit while its entry is dropped and
        // the label reverts.
        QDir(s.f.data("KvSent")).removeRecursively();
        s.queue(2, "ABC.TXT", blocks(1));

        QCOMPARE(s.tick(), QString());

        QCOMPARE(s.f.bytes("KvXmit/ABC.TXT"), blocks(1));
        QCOMPARE(s.queues.entries(1), QStringList());
        QCOMPARE(s.labels.text("lblSending_1"), "Priority 2");
    }

    // A disk with no room for the copy into the sent directory: the file is moved there
    // instead and goes out whole.
    void noRoomForTheSentCopy_fileMovedThereAndSentWhole()
    {
        Sender s(firstByteMakePacket);
        QByteArray bytes = blocks(3);
        bytes[0] = 'a';
        bytes[BlockSize] = 'b';
        bytes[2 * BlockSize] = 'c';
        s.queue(2, "ABC.TXT", bytes);
        {
            // The size limit lasts only for this scope, while the 3062-byte file cannot be copied;
            // the expected packets show all three blocks still going out in order.
            FileSizeLimit full(1000);
            QCOMPARE(s.ticks(4), (QStringList{"a 1", "b 2", "c 3", ""}));
        }
        QCOMPARE(s.f.filesIn("KvXmit"), QStringList());
        QCOMPARE(s.f.bytes("KvSent/ABC.TXT"), bytes);
    }

    void maxCount_takesQueueLengthAtStartOfFile()
    {
        Sender s;
        for (int i = 1; i <= 6; ++i)
            s.queue(8, "P8." + QString::number(i), blocks(1));
        // The first file's start records the list's length of 6.
        s.tick();
        QCOMPARE(s.statistics.today().maxCount[7], 6);
        s.ticks(2);
        QCOMPARE(s.queues.entries(7).size(), 5);
        // The next start sees only 5 entries, yet the recorded value stays 6.
        QCOMPARE(s.statistics.today().maxCount[7], 6);
        // The nine other lists stay at zero.
        for (int index = 0; index < 10; ++index) {
            if (index != 7)
                QCOMPARE(s.statistics.today().maxCount[size_t(index)], 0);
        }
    }

    void packetBuilderError_isReportedAndSendingGoesOn()
    {
        Sender s;
        bool fail = true;
        // A second sender shares s's queues and statistics, with zero bytes always waiting, and a
        // builder that throws on its first call.
        PrioritySending sending(s.f.settings.config(), s.queues, s.statistics, [&](PacketBlock &block) {
            const std::optional<QByteArray> packet = fakeMakePacket(block);
            // std::exchange returns true only once and clears fail, so only the first build
            // throws.
            if (std::exchange(fail, false))
                throw RunTimeError(57, "Device I/O error");
            return packet;
        }, [] { return 0; });
        s.queue(3, "ABC.TXT", blocks(3));

        QCOMPARE(sending.CheckPriorityLists().value_or(QByteArray()), QByteArray());
        QCOMPARE(s.f.env.errors.shown.size(), 1);
        QVERIFY(s.f.env.errors.shown[0].contains("CheckPriorityLists"));
        // After the error the label already shows block 1 of 3, and the next call sends block 2.
        QCOMPARE(s.labels.text("lblSending_2"), "Sending ABC.TXT: 1 of 3");

        QCOMPARE(sending.CheckPriorityLists().value_or(QByteArray()), QByteArray("ABC.TXT 2"));
    }
};

QTEST_GUILESS_MAIN(PrioritySendingTest)
#include "tst_prioritysending.moc"
