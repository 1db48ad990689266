#include "QueueState.h"

#include "LabelBoard.h"
#include "MainLabels.h"

QueueState::QueueState(LabelBoard &mainLabels)
    : m_labels(mainLabels)
{
    PriorityBlock.fill(1);
    for (int index = 0; index < PriorityCount; ++index)
        setIdle(index);
}

QString QueueState::idleText(int index)
{
    return QStringLiteral("Priority ") + QString::number(index + 1);
}

void QueueState::append(int index, const QString &name)
{
    QStringListModel &queue = PriorityList[size_t(index)];
    const int row = queue.rowCount();
    queue.insertRows(row, 1);
    queue.setData(queue.index(row), name);
    ++m_revision;
}

void QueueState::replace(int index, int row, const QString &name)
{
    QStringListModel &queue = PriorityList[size_t(index)];
    queue.setData(queue.index(row), name);
    ++m_revision;
}

void QueueState::remove(int index, int row)
{
    QStringListModel &queue = PriorityList[size_t(index)];
    if (row >= 0 && row < queue.rowCount())
        queue.removeRows(row, 1);
    ++m_revision;
}

void QueueState::removeHead(int index)
{
    remove(index, 0);
}

void QueueState::setSending(int index, const Sending &sending)
{
    if (sending.file != m_sending[size_t(index)].file)
        ++m_revision;
    m_sending[size_t(index)] = sending;
    m_labels.setText(MainLabels::sending(index), sendingText(index, sending));
}

QString QueueState::sendingText(int index, const Sending &sending)
{
    if (sending.file.isEmpty())
        return idleText(index);
    QString text = QStringLiteral("Sending ") + sending.file + QStringLiteral(": ") + QString::number(sending.block);
    if (sending.totalBlocks > 0)
        text += QStringLiteral(" of ") + QString::number(sending.totalBlocks);
    return text;
}
