#include "LabelBoard.h"
#include "QueueFixture.h"
#include "QueueJournal.h"
#include "QueueState.h"

#include <QTest>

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
            , journal(f.settings, queues)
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
        QueueJournal journal(f.settings, queues);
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
        QueueJournal journal(f.settings, queues);
        journal.restore();
        f.put("KvSent/ABC.TXT.1");
        f.put("KvXmit/NEXT.TXT");
        queues.append(4, "ABC.TXT");
        queues.append(4, "NEXT.TXT");
        queues.setSending(4, {"ABC.TXT", 6, 20});
        queues.PriorityFile[4] = "ABC.TXT.1";
        queues.PriorityBlock[4] = 7;
        journal.saveIfChanged();
        if (cleanStop)
            journal.saveAtStop(true);

        Restart restart(f);
        QCOMPARE(restart.queues.entries(4), (QStringList{"ABC.TXT", "NEXT.TXT"}));
        QCOMPARE(restart.queues.PriorityFile[4], "ABC.TXT.1");
        QCOMPARE(restart.queues.PriorityBlock[4], block);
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
        QueueJournal journal(f.settings, queues);
        queues.append(0, "EARLY.TXT");
        journal.saveIfChanged();
        journal.saveAtStop(true);
        QVERIFY(!QFile::exists(f.data("KvJournal.txt")));
        queues.remove(0, 0);

        journal.restore();
        journal.saveIfChanged();
        QCOMPARE(f.bytes("KvJournal.txt"), QByteArray("KvJournal 1\n"));
        QFile::remove(f.data("KvJournal.txt"));
        journal.saveIfChanged();
        QVERIFY(!QFile::exists(f.data("KvJournal.txt")));
        f.put("KvXmit/A B.TXT");
        queues.append(0, "A B.TXT");
        journal.saveIfChanged();
        QCOMPARE(f.bytes("KvJournal.txt"), QByteArray("KvJournal 1\nQ 1 A%20B.TXT\n"));
    }
};

QTEST_GUILESS_MAIN(QueueJournalTest)
#include "tst_queuejournal.moc"
