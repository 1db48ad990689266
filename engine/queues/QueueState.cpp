#include "QueueState.h"

#include "LabelBoard.h"

QueueState::QueueState(LabelBoard &mainLabels)
    : m_labels(mainLabels)
{
    PriorityBlock.fill(1);
    for (int index = 0; index < PriorityCount; ++index)
        setSendingText(index, idleText(index));
}

QString QueueState::sendingLabel(int index)
{
    return QStringLiteral("lblSending_") + QString::number(index);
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
}

void QueueState::replace(int index, int row, const QString &name)
{
    QStringListModel &queue = PriorityList[size_t(index)];
    queue.setData(queue.index(row), name);
}

void QueueState::removeHead(int index)
{
    QStringListModel &queue = PriorityList[size_t(index)];
    if (queue.rowCount() > 0)
        queue.removeRows(0, 1);
}

QString QueueState::sendingText(int index) const
{
    return m_labels.text(sendingLabel(index));
}

void QueueState::setSendingText(int index, const QString &text)
{
    m_labels.setText(sendingLabel(index), text);
}
