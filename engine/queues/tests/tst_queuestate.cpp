#include "EngineSetupForm.h"
#include "LabelBoard.h"
#include "QueueState.h"
#include "TransmitStatistics.h"

#include <QSignalSpy>
#include <QTest>

class QueueStateTest : public QObject
{
    Q_OBJECT

private slots:
    void startUp_everyPriorityIdleAtBlockOne()
    {
        LabelBoard labels;
        QueueState queues(labels);
        for (int index = 0; index < QueueState::PriorityCount; ++index) {
            QCOMPARE(labels.text("lblSending_" + QString::number(index)), "Priority " + QString::number(index + 1));
            QVERIFY(queues.isIdle(index));
            QCOMPARE(queues.PriorityBlock[size_t(index)], 1);
            QCOMPARE(queues.PriorityList[size_t(index)].rowCount(), 0);
        }
        const EngineSetupForm settings(QString{});
        const TransmitStatistics statistics(settings.config(), labels);
        QCOMPARE(statistics.FillsSent, 0);
    }

    void changes_reachTheListModelThatTheWindowShows()
    {
        LabelBoard labels;
        QueueState queues(labels);
        QStringListModel &queue = queues.PriorityList[2];
        QSignalSpy inserted(&queue, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&queue, &QAbstractItemModel::rowsRemoved);

        queues.append(2, "ABC.TXT");
        queues.append(2, "DEF.TXT");
        queues.replace(2, 1, "DEF.ZIP");
        queues.removeHead(2);
        queues.removeHead(2);
        queues.removeHead(2);

        QCOMPARE(inserted.size(), 2);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(queues.entries(2), QStringList());
    }

    void sendingText_isTheLabelsText()
    {
        LabelBoard labels;
        QueueState queues(labels);
        QSignalSpy spy(&labels, &LabelBoard::textChanged);
        queues.setSending(9, {"FILLFILE.TXT", 1, 1});
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), "lblSending_9");
        QCOMPARE(spy[0][1].toString(), "Sending FILLFILE.TXT: 1 of 1");
        QVERIFY(!queues.isIdle(9));
    }
};

QTEST_GUILESS_MAIN(QueueStateTest)
#include "tst_queuestate.moc"
