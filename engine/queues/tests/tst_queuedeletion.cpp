/*
 * Checks QueueDeletion::deleteSelected against a queue of five entries whose files sit in the
 * transmit directory KvXmit. World builds a QueueFixture, a LabelBoard and a QueueState on them.
 * Its queue() writes each file and appends its entry, and deleteRows passes the transmit directory
 * from the fixture's config together with queue index 3. Each case then compares the entries left,
 * the files left in KvXmit and KvSent, and the queue's sending label.
 */
#include "common/LabelBoard.h"
#include "engine/queues/PrioritySending.h"
#include "engine/queues/QueueDeletion.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/tests/QueueFixture.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/TransmitStatistics.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

// The Delete key on a queue view, with real files in the transmit directory.
class QueueDeletionTest : public QObject
{
    Q_OBJECT

private:
    // Zero-based queue index: its label is lblSending_3, while the idle label text shows the
    // one-based number.
    static constexpr int Queue = 3; // priority 4

    struct World
    {
        // Members are built in declaration order, so labels already exists when queues is given
        // it.
        World()
            : queues(labels)
        {
        }

        // Queues the names the way promotion leaves them, each with its file in KvXmit.
        void queue(const QStringList &names)
        {
            // Entries go in the order given, so row 0 is the first name, and each file and its
            // entry share exactly the same name.
            for (const QString &name : names) {
                f.put("KvXmit/" + name, name.toUtf8());
                queues.append(Queue, name);
            }
        }

        void deleteRows(const QList<int> &rows)
        {
            // Rows are positions in queue 3. The directory comes from the same config the fixture
            // writes into, so deletions act on the files queue() put there.
            QueueDeletion::deleteSelected(queues, QueueDirectories::transmit(f.settings.config()), Queue, rows);
        }

        QueueFixture f;
        LabelBoard labels;
        QueueState queues;
    };

private slots:
    void deleteKey_data()
    {
        QTest::addColumn<bool>("headSending");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("entriesLeft");
        QTest::addColumn<QStringList>("filesLeft");

        // The head being sent has already left KvXmit for KvSent.
        QTest::newRow("entries 2 and 4 of an idle queue")
            << false << QList<int>{2, 4} << QStringList{"A.TXT", "B.TXT", "D.TXT"}
            << QStringList{"A.TXT", "B.TXT", "D.TXT"};
        // Unsorted rows with a repeat give the same result as {2, 4}: row 4 counts once, and
        // removing row 2 first does not shift which entry row 4 means.
        QTest::newRow("selected in any order")
            << false << QList<int>{4, 2, 4} << QStringList{"A.TXT", "B.TXT", "D.TXT"}
            << QStringList{"A.TXT", "B.TXT", "D.TXT"};
        // Row 0 is the head being sent, so it stays in the queue and its copy in KvSent is
        // untouched; only row 3, D.TXT, goes with its file. A.TXT is missing from KvXmit only
        // because deleteKey moved it before deleting.
        QTest::newRow("head being sent with entry 3")
            << true << QList<int>{0, 3} << QStringList{"A.TXT", "B.TXT", "C.TXT", "E.TXT"}
            << QStringList{"B.TXT", "C.TXT", "E.TXT"};
        QTest::newRow("idle head")
            << false << QList<int>{0} << QStringList{"B.TXT", "C.TXT", "D.TXT", "E.TXT"}
            << QStringList{"B.TXT", "C.TXT", "D.TXT", "E.TXT"};
        // An empty selection changes nothing. A.TXT is absent from the expected files because the
        // head-sending setup moved it to KvSent.
        QTest::newRow("nothing selected")
            << true << QList<int>{} << QStringList{"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}
            << QStringList{"B.TXT", "C.TXT", "D.TXT", "E.TXT"};
    }

    void deleteKey()
    {
        QFETCH(bool, headSending);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, entriesLeft);
        QFETCH(QStringList, filesLeft);
        World w;
        w.queue({"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"});
        if (headSending) {
            // Mirrors what sending does to the head: its file moves from KvXmit to KvSent, and
            // setSending produces the label checked below, "Sending A.TXT: 2 of 3".
            QVERIFY(QFile::rename(w.f.data("KvXmit/A.TXT"), w.f.data("KvSent/A.TXT")));
            w.queues.setSending(Queue, {"A.TXT", 2, 3});
        }

        w.deleteRows(selected);

        QCOMPARE(w.queues.entries(Queue), entriesLeft);
        QCOMPARE(w.f.filesIn("KvXmit"), filesLeft);
        QCOMPARE(w.f.filesIn("KvSent"), headSending ? QStringList{"A.TXT"} : QStringList{});
        // The label keeps the progress text while the head is being sent, and the idle "Priority
        // 4" otherwise, whatever rows were deleted.
        QCOMPARE(w.labels.text("lblSending_3"), headSending ? "Sending A.TXT: 2 of 3" : "Priority 4");
    }

    // Rows 1 to 3 are B.TXT; PURGED.TXT, whose file never existed; and STUCK.TXT, a non-empty
    // directory that cannot be removed as a file. All three leave the queue even so, while the
    // directory and its content stay on disk.
    void entryWhoseFileCannotGo_leavesTheQueueAnyway()
    {
        World w;
        w.queue({"A.TXT", "B.TXT"});
        w.queues.append(Queue, "PURGED.TXT");
        QVERIFY(QDir().mkpath(w.f.data("KvXmit/STUCK.TXT")));
        w.f.put("KvXmit/STUCK.TXT/INSIDE.TXT");
        w.queues.append(Queue, "STUCK.TXT");

        w.deleteRows({1, 2, 3});

        QCOMPARE(w.queues.entries(Queue), QStringList{"A.TXT"});
        QCOMPARE(w.f.filesIn("KvXmit"), (QStringList{"A.TXT", "STUCK.TXT"}));
        QCOMPARE(w.f.filesIn("KvXmit/STUCK.TXT"), QStringList{"INSIDE.TXT"});
    }

    // PrioritySending gets a block reader that makes each file one block long and returns the
    // file's name as the packet. CheckPriorityLists returning B.TXT therefore shows that B.TXT was
    // started right after the idle head A.TXT was deleted. Starting it moves its file to KvSent
    // and sets the label to 1 of 1.
    void idleHeadDeleted_nextEntryIsStartedOnTheNextTick()
    {
        World w;
        TransmitStatistics statistics(w.f.settings.config(), w.labels);
        PrioritySending sending(
            w.f.settings.config(), w.queues, statistics,
            [](PacketBlock &block) -> std::optional<QByteArray> {
                block.TotalBlocks = 1;
                return QFileInfo(block.CurrentFile).fileName().toUtf8();
            },
            [] { return qint64(0); });
        w.queue({"A.TXT", "B.TXT"});

        w.deleteRows({0});
        QCOMPARE(sending.CheckPriorityLists(), QByteArray("B.TXT"));

        QCOMPARE(w.f.filesIn("KvXmit"), QStringList{});
        QCOMPARE(w.f.filesIn("KvSent"), QStringList{"B.TXT"});
        QCOMPARE(w.labels.text("lblSending_3"), "Sending B.TXT: 1 of 1");
    }
};

QTEST_GUILESS_MAIN(QueueDeletionTest)
#include "tst_queuedeletion.moc"
