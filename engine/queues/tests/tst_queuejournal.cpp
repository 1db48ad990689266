#include "engine/queues/CrashLeftovers.h"
#include "tests/support/FileSizeLimit.h"
#include "common/LabelBoard.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/QueueJournal.h"
#include "engine/queues/QueueState.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

// The queues written after each change and read back at the next start.
class QueueJournalTest : public QObject
{
    Q_OBJECT

private:
    // A second engine start on the same data root.
    struct Restart
    {
        explicit Restart(const QueueFixture &f)
            : queues(labels)
            , journal(f.settings.config(), queues)
        {
            journal.restore();
        }
        LabelBoard labels;
        QueueState queues;
        QueueJournal journal;
    };

private slots:
    void restart_queuesWaitingFilesInTheirRecordedOrder()
    {
        QueueFixture f;
        LabelBoard labels;
        QueueState queues(labels);
        QueueJournal journal(f.settings.config(), queues);
        journal.restore();
        for (const QString &name : QStringList{"B.TXT", "A.TXT", "C TAB\t.TXT"})
            f.put("KvXmit/" + name);
        queues.append(2, "B.TXT");
        queues.append(2, "A.TXT");
        queues.append(6, "C TAB\t.TXT");
        queues.append(6, "PURGED.TXT"); // no longer in KvXmit
        journal.saveIfChanged();

        Restart restart(f);
        QCOMPARE(restart.queues.entries(2), (QStringList{"B.TXT", "A.TXT"}));
        QCOMPARE(restart.queues.entries(6), QStringList{"C TAB\t.TXT"});
        for (int index : {0, 1, 3, 4, 5, 7, 8, 9})
            QCOMPARE(restart.queues.entries(index), QStringList());
        QVERIFY(restart.queues.isIdle(2));
    }

    // A crash cuts a file off part-way: it goes again from its first block, from its copy
    // in KvSent; a clean stop records the next block instead.
    void restart_fileInProgress_sentAgainFromTheRecordedBlock_data()
    {
        QTest::addColumn<bool>("cleanStop");
        QTest::addColumn<int>("block");
        QTest::newRow("crash") << false << 1;
        QTest::newRow("clean stop") << true << 7;
    }
    void restart_fileInProgress_sentAgainFromTheRecordedBlock()
    {
        QFETCH(bool, cleanStop);
        QFETCH(int, block);
        QueueFixture f;
        LabelBoard labels;
        QueueState queues(labels);
        QueueJournal journal(f.settings.config(), queues);
        journal.restore();
        f.put("KvSent/ABC.TXT.1");
        f.put("KvXmit/NEXT.TXT");
        queues.append(4, "ABC.TXT");
        queues.append(4, "NEXT.TXT");
        queues.setSending(4, {"ABC.TXT", 6, 20, "ABC.TXT.1", 7});
        journal.saveIfChanged();
        if (cleanStop)
            journal.saveAtStop(true);

        Restart restart(f);
        QCOMPARE(restart.queues.entries(4), (QStringList{"ABC.TXT", "NEXT.TXT"}));
        QCOMPARE(restart.queues.sending(4).sentName, "ABC.TXT.1");
        QCOMPARE(restart.queues.sending(4).nextBlock, block);
        QCOMPARE(restart.labels.text("lblSending_4"), "Sending ABC.TXT: " + QString::number(block));
    }

    void restart_fileInProgressPurged_dropsItAndKeepsTheRest()
    {
        QueueFixture f;
        f.put("KvXmit/NEXT.TXT");
        f.env.writeBytes("QmData/KvJournal.txt", "KvJournal 1\nS 3 1 GONE.TXT\nQ 3 GONE.TXT\nQ 3 NEXT.TXT\n");
        Restart restart(f);
        QCOMPARE(restart.queues.entries(2), QStringList{"NEXT.TXT"});
        QVERIFY(restart.queues.isIdle(2));
    }

    // Files promoted just before a crash, or left by an engine that kept no journal, are
    // not left to the purge: they go last, oldest first.
    void restart_filesTheJournalDoesNotName_goLastOldestFirst()
    {
        QueueFixture f;
        f.put("KvXmit/KNOWN.TXT");
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0, 0));
        const QList<std::pair<QString, int>> unnamed = {{"LATE.TXT", 30}, {"EARLY.TXT", 10}, {"MIDDLE.TXT", 20}};
        for (const auto &[name, minutes] : unnamed) {
            f.put("KvXmit/" + name);
            QFile file(f.data("KvXmit/" + name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
        }
        f.env.writeBytes("QmData/KvJournal.txt", "KvJournal 1\nQ 2 KNOWN.TXT\n");

        Restart restart(f);
        QCOMPARE(restart.queues.entries(1), QStringList{"KNOWN.TXT"});
        QCOMPARE(restart.queues.entries(9), (QStringList{"EARLY.TXT", "MIDDLE.TXT", "LATE.TXT"}));
        // The journal now names them, so a second restart keeps the same order.
        Restart again(f);
        QCOMPARE(again.queues.entries(9), (QStringList{"EARLY.TXT", "MIDDLE.TXT", "LATE.TXT"}));
    }

    // Nothing is written before the journal has been read back, so a start-up that failed
    // early never empties it; afterwards only a change is written.
    void saveIfChanged_writesOnlyAfterRestoreAndAChange()
    {
        QueueFixture f;
        LabelBoard labels;
        QueueState queues(labels);
        QueueJournal journal(f.settings.config(), queues);
        queues.append(0, "EARLY.TXT");
        journal.saveIfChanged();
        journal.saveAtStop(true);
        QVERIFY(!QFile::exists(f.data("KvJournal.txt")));
        queues.remove(0, 0);

        journal.restore();
        journal.saveIfChanged();
        QCOMPARE(f.bytes("KvJournal.txt"), QByteArray("KvJournal 2\n"));
        QFile::remove(f.data("KvJournal.txt"));
        journal.saveIfChanged();
        QVERIFY(!QFile::exists(f.data("KvJournal.txt")));
        f.put("KvXmit/A B.TXT");
        queues.append(0, "A B.TXT");
        journal.saveIfChanged();
        QCOMPARE(f.bytes("KvJournal.txt"), QByteArray("KvJournal 2\nQ 1 A%20B.TXT 7\n"));
    }

    // What a crash leaves half written in the transmit directory is no product: neither
    // the engine's temporary copies nor the archive library's unfinished archives are
    // queued, and the start-up removes them from every queue directory with a log line.
    void restart_crashLeftovers_neitherQueuedNorKept()
    {
        QueueFixture f;
        const QStringList leftovers{".kvtemp-4242-7", ".kvtemp-4242-8.Ab12cd", "Comp0140.ZIP.x7Kq2m", "ABC.ZIP.q0ZZ9a"};
        for (const QString &name : leftovers)
            f.put("KvXmit/" + name, "PK\x03\x04 cut short");
        f.put("KvXmit/ABC.ZIP.2");
        f.put("KvXmit/LATE.TXT");
        f.put("KvSent/.kvtemp-4242-9");
        f.put("KvPri3/.kvtemp-4242-10");
        f.put("RxFiles/.kvtemp-4242-11");

        Restart restart(f);
        QCOMPARE(restart.queues.entries(9), (QStringList{"ABC.ZIP.2", "LATE.TXT"}));

        CrashLeftovers::remove(f.settings.config());
        QCOMPARE(f.filesIn("KvXmit"), (QStringList{"ABC.ZIP.2", "LATE.TXT"}));
        QCOMPARE(f.filesIn("KvSent"), QStringList());
        QCOMPARE(f.filesIn("KvPri3"), QStringList());
        QCOMPARE(f.filesIn("RxFiles"), QStringList());
        const QStringList logged = f.logFrom("Start-up");
        QCOMPARE(logged.size(), leftovers.size() + 3);
        QVERIFY(logged.contains("Removed " + f.data("KvXmit/Comp0140.ZIP.x7Kq2m") + ", left unfinished by a crash"));
    }

    // After a power cut a file the journal names may be there short: it is never sent, but
    // kept in the rejected folder with a log line. A journal that recorded no sizes is read
    // as it stands.
    void restart_fileOfAnotherSizeThanRecorded_rejected()
    {
        QueueFixture f;
        f.put("KvSent/CUT.TXT.1", "");
        f.put("KvXmit/SHORT.TXT", QByteArray(100, 's'));
        f.put("KvXmit/WHOLE.TXT", "product");
        f.put("KvXmit/OLD.TXT", "from a journal without sizes");
        f.env.writeBytes("QmData/KvJournal.txt", "KvJournal 2\nS 2 1 CUT.TXT.1 4000\nQ 2 CUT.TXT\n"
                                                 "Q 2 SHORT.TXT 5000\nQ 2 WHOLE.TXT 7\nQ 2 OLD.TXT\n");

        Restart restart(f);
        QCOMPARE(restart.queues.entries(1), (QStringList{"WHOLE.TXT", "OLD.TXT"}));
        QVERIFY(restart.queues.isIdle(1));
        QCOMPARE(f.filesIn("KvRejected"), (QStringList{"CUT.TXT.1", "SHORT.TXT"}));
        QCOMPARE(f.bytes("KvRejected/SHORT.TXT"), QByteArray(100, 's'));
        QVERIFY(f.logFrom("QueueJournal").contains(
            "Refused SHORT.TXT: 100 bytes where 5000 were queued; set aside as KvRejected/SHORT.TXT"));
        QVERIFY(f.logFrom("QueueJournal").contains(
            "Refused CUT.TXT.1: 0 bytes where 4000 were queued; set aside as KvRejected/CUT.TXT.1"));
    }

    // A disk that fills up: the journal that cannot be written leaves the last one in place,
    // says so once, and the file in progress goes on after the restart.
    void saveFails_lastJournalKeptAndTheFileInProgressResumed()
    {
        QueueFixture f;
        LabelBoard labels;
        QueueState queues(labels);
        QueueJournal journal(f.settings.config(), queues);
        journal.restore();
        f.put("KvSent/ABC.TXT");
        queues.append(4, "ABC.TXT");
        queues.setSending(4, {"ABC.TXT", 1, 3, "ABC.TXT"});
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("WAITING%1.TXT").arg(i);
            f.put("KvXmit/" + name);
            queues.append(4, name);
        }
        journal.saveIfChanged();
        const QByteArray kept = f.bytes("KvJournal.txt");
        {
            FileSizeLimit full(rlim_t(kept.size() + 10));
            f.put("KvXmit/LATE.TXT");
            queues.append(4, "LATE.TXT");
            journal.saveIfChanged();
            queues.setSending(4, {"ABC.TXT", 2, 3, "ABC.TXT", 3});
            queues.append(4, "LATER.TXT");
            journal.saveIfChanged();
            journal.saveAtStop(true);
        }
        QCOMPARE(f.bytes("KvJournal.txt"), kept);
        QCOMPARE(f.filesIn("").filter(".kvtemp"), QStringList());
        const QStringList logged = f.logFrom("QueueJournal");
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged[0].startsWith("Cannot write " + f.data("KvJournal.txt") + ": "));
        QVERIFY(logged[0].endsWith("; the last journal is kept"));

        Restart restart(f);
        QCOMPARE(restart.queues.sending(4).sentName, "ABC.TXT");
        QCOMPARE(restart.queues.entries(4).first(), "ABC.TXT");
        QCOMPARE(restart.queues.entries(4).size(), 41);
        QCOMPARE(restart.queues.entries(9), QStringList{"LATE.TXT"}); // not named by the kept journal
    }
};

QTEST_GUILESS_MAIN(QueueJournalTest)
#include "tst_queuejournal.moc"
