/*
 * Turns the queue state's sending and on-air records into text and colours on the main window's
 * labels. Each priority gets its own sending label, while the active file and its two block labels
 * share one on-air record.
 */
#include "engine/queues/OnAirLabels.h"

#include "engine/queues/Indicators.h"
#include "common/LabelBoard.h"
#include "engine/config/MainLabels.h"

namespace quellmark::kestrova {

namespace {

// The block numbers stand after a blank, as a number's sign position.
QString blockText(qint32 number)
{
    // For example, 7 gives " 7", and 0 or less gives an empty text, which blanks the label.
    return number > 0 ? u' ' + QString::number(number) : QString();
}

} // namespace

namespace OnAirLabels {

QString activeFileText(const QueueState::OnAir &onAir)
{
    switch (onAir.lineBreak) {
    case LineBreak::StationId:
        return QStringLiteral("Station ID");
    case LineBreak::Paused:
        return QStringLiteral("Paused");
    case LineBreak::None:
        // LineBreak::None leaves the switch and shows the file's own name.
        break;
    }
    return onAir.file;
}

QString sendingText(int index, const QueueState::Sending &sending)
{
    // An empty file name means the priority has nothing in progress.
    if (sending.file.isEmpty())
        return QueueState::idleText(index);
    // For example, file "A.txt" at block 3 of 10 reads "Sending A.txt: 3 of 10"; with a total of 0
    // the " of" part is left off.
    QString text = QStringLiteral("Sending ") + sending.file + QStringLiteral(": ") + QString::number(sending.block);
    if (sending.totalBlocks > 0)
        text += QStringLiteral(" of ") + QString::number(sending.totalBlocks);
    return text;
}

void showSending(LabelBoard &labels, int index, const QueueState::Sending &sending)
{
    labels.setText(MainLabels::sending(index), sendingText(index, sending));
}

void showOnAir(LabelBoard &labels, const QueueState::OnAir &onAir)
{
    labels.setText(MainLabels::BlockTotal, blockText(onAir.total));
    labels.setText(MainLabels::BlockNumber, blockText(onAir.block));
    labels.setText(MainLabels::ActiveFile, activeFileText(onAir));
}

void showLineBreak(LabelBoard &labels, LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::StationId:
        labels.setBackground(MainLabels::ActiveFile, Indicators::StationId);
        return;
    case LineBreak::Paused:
        labels.setBackground(MainLabels::ActiveFile, Indicators::Paused);
        return;
    case LineBreak::None:
        // The end of a line break sets the Resumed colour back on the active file.
        labels.setBackground(MainLabels::ActiveFile, Indicators::Resumed);
        return;
    }
}

} // namespace OnAirLabels

} // namespace quellmark::kestrova
