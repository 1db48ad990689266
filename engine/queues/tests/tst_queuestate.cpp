/*
 * Tests QueueState, which holds a queue of file names per priority, shows each queue as a
 * read-only list model, and writes the sending and on-air text to a LabelBoard. Each test builds a
 * LabelBoard first and binds a QueueState to it. It then drives the state through append, replace,
 * removeHead, setSending, putOnAir and setLineBreak, and checks label text and backgrounds, model
 * signals, and the revision counter that moves when the journal has a change to record.
 */
#include "engine/config/tests/EditedSettings.h"
#include "engine/queues/Indicators.h"
#include "common/LabelBoard.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/TransmitStatistics.h"

#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class QueueStateTest : public QObject
{
    Q_OBJECT

private slots:
    void startUp_everyPriorityIdleAtBlockOne()
    {
        LabelBoard labels;
        QueueState queues(labels);
        for (int index = 0; index < QueueState::PriorityCount; ++index) {
            // Label names are built from the index but the text counts from one: index 0 is
            // "lblSending_0" showing "Priority 1".
            QCOMPARE(labels.text("lblSending_" + QString::number(index)), "Priority " + QString::number(index + 1));
            QVERIFY(queues.isIdle(index));
            // Block numbering starts at 1, not 0.
            QCOMPARE(queues.sending(index).nextBlock, 1);
            QCOMPARE(queues.length(index), 0);
        }
        // A fresh TransmitStatistics on the same board starts with no fills counted.
        const EditedSettings settings(QString{});
        const TransmitStatistics statistics(settings.config(), labels);
        QCOMPARE(statistics.today().fillsSent, 0);
    }

    void changes_reachTheListModelThatTheWindowShows()
    {
        LabelBoard labels;
        QueueState queues(labels);
        QAbstractItemModel &queue = *queues.listModel(2);
        QSignalSpy inserted(&queue, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&queue, &QAbstractItemModel::rowsRemoved);

        queues.append(2, "ABC.TXT");
        queues.append(2, "DEF.TXT");
        // Replaces row 1 in place, so it counts as a data change, not as a removal and insertion.
        queues.replace(2, 1, "DEF.ZIP");
        queues.removeHead(2);
        queues.removeHead(2);
        // This third removal finds the queue empty; only two rowsRemoved signals are expected for
        // the three calls.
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
        // The initializer's second and third fields show as "1 of 1". Index 9 is a valid priority,
        // so PriorityCount is above 9.
        queues.setSending(9, {"FILLFILE.TXT", 1, 1});
        QCOMPARE(spy.size(), 1);
        // The signal carries the label name first and the new text second.
        QCOMPARE(spy[0][0].toString(), "lblSending_9");
        QCOMPARE(spy[0][1].toString(), "Sending FILLFILE.TXT: 1 of 1");
        QVERIFY(!queues.isIdle(9));
    }

    // The list views get the queues to show, never to change: a change must go through the
    // queue state, which counts it for the journal.
    void listModel_showsTheQueueButTakesNoChange()
    {
        LabelBoard labels;
        QueueState queues(labels);
        queues.append(4, "ABC.TXT");
        queues.append(4, "DEF.TXT");
        // The revision is taken after the appends, so any change made through the model would show
        // as a different value.
        const quint64 revision = queues.revision();
        QAbstractItemModel &model = *queues.listModel(4);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0)).toString(), "DEF.TXT");
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), "XYZ.TXT"));
        QVERIFY(!model.removeRows(0, 1));
        QVERIFY(!model.insertRows(0, 1));

        QCOMPARE(queues.entries(4), (QStringList{"ABC.TXT", "DEF.TXT"}));
        QCOMPARE(queues.revision(), revision);
    }

    // The active file and its block numbers show the block on air; the identification
    // shows over it, a pause takes it off, and after either nothing is on air until the
    // next block.
    void onAir_rendersTheActiveFileLabels()
    {
        LabelBoard labels;
        QueueState queues(labels);
        const auto shown = [&labels] {
            return QStringList{labels.text("lblActivefile"), labels.text("lblBlkPktNum"), labels.text("lblBlkPktTot")};
        };

        // Block numbers are shown with a leading space: 2 becomes " 2".
        queues.putOnAir(2, "ZFPSFOAL.TXT", 2, 3);
        QCOMPARE(shown(), (QStringList{"ZFPSFOAL.TXT", " 2", " 3"}));
        QCOMPARE(queues.onAir().queue, 2);

        // The station identification replaces only the file name and colour; the block numbers of
        // the file under it stay.
        queues.setLineBreak(LineBreak::StationId);
        QCOMPARE(shown(), (QStringList{"Station ID", " 2", " 3"}));
        QCOMPARE(labels.background("lblActivefile"), Indicators::StationId);

        // Ending the break clears all three labels and marks the label as resumed; queue -1 means
        // nothing is on air.
        queues.setLineBreak(LineBreak::None);
        QCOMPARE(shown(), (QStringList{"", "", ""}));
        QCOMPARE(labels.background("lblActivefile"), Indicators::Resumed);
        QCOMPARE(queues.onAir().queue, -1);

        queues.putOnAir(0, "ALERT.TXT", 1, 1);
        // A pause clears the block numbers as well as the file name.
        queues.setLineBreak(LineBreak::Paused);
        QCOMPARE(shown(), (QStringList{"Paused", "", ""}));
        QCOMPARE(labels.background("lblActivefile"), Indicators::Paused);
        QCOMPARE(queues.onAir().lineBreak, LineBreak::Paused);

        queues.setLineBreak(LineBreak::None);
        queues.putOnAir(0, "ALERT.TXT", 1, 1);
        // Taking the block off air clears the labels with no line break involved.
        queues.takeOffAir();
        QCOMPARE(shown(), (QStringList{"", "", ""}));
    }

    // The file a priority starts sending is what the journal records: it counts as a
    // change, the blocks packed from it do not.
    void sending_newFileCountsAsAChange()
    {
        LabelBoard labels;
        QueueState queues(labels);
        queues.append(1, "ABC.TXT");
        quint64 revision = queues.revision();
        queues.setSending(1, {"ABC.TXT", 1, 0, "ABC.TXT.1"});
        QVERIFY(queues.revision() > revision);
        revision = queues.revision();
        // The same file name with other block fields is no new file, so the revision stays. The
        // label text comes from the second and third fields.
        queues.setSending(1, {"ABC.TXT", 1, 4, "ABC.TXT.1", 2});
        QCOMPARE(queues.revision(), revision);
        QCOMPARE(labels.text("lblSending_1"), "Sending ABC.TXT: 1 of 4");
        // Going idle is also a change the journal records.
        queues.setIdle(1);
        QVERIFY(queues.revision() > revision);
    }
};

QTEST_GUILESS_MAIN(QueueStateTest)
#include "tst_queuestate.moc"
