/*
 * Holds the ten queue lists, each priority's sending state and the on-air block, and refreshes the
 * window labels through OnAirLabels after every change to them; the revision counter feeds the
 * journal.
 */
#include "engine/queues/QueueState.h"

#include "engine/queues/OnAirLabels.h"

namespace quellmark::kestrova {

QueueState::QueueState(LabelBoard &mainLabels)
    : m_labels(mainLabels)
{
    for (int index = 0; index < PriorityCount; ++index) {
        m_views[size_t(index)].setSourceModel(&m_lists[size_t(index)]);
        // Each priority starts idle, so its label is drawn from an empty Sending.
        OnAirLabels::showSending(m_labels, index, m_sending[size_t(index)]);
    }
}

QString QueueState::idleText(int index)
{
    return QStringLiteral("Priority ") + QString::number(index + 1);
}

void QueueState::append(int index, const QString &name)
{
    QStringListModel &queue = m_lists[size_t(index)];
    const int row = queue.rowCount();
    queue.insertRows(row, 1);
    queue.setData(queue.index(row), name);
    // Every queue change raises the revision, which makes saveIfChanged write the journal again.
    ++m_revision;
}

void QueueState::replace(int index, int row, const QString &name)
{
    QStringListModel &queue = m_lists[size_t(index)];
    queue.setData(queue.index(row), name);
    ++m_revision;
}

void QueueState::remove(int index, int row)
{
    QStringListModel &queue = m_lists[size_t(index)];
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
    Sending &current = m_sending[size_t(index)];
    // Block progress alone leaves the revision unchanged: the running journal records block 1
    // regardless, so only a new file or KvSent copy needs a write.
    if (sending.file != current.file || sending.sentName != current.sentName)
        ++m_revision;
    current = sending;
    OnAirLabels::showSending(m_labels, index, current);
}

void QueueState::putOnAir(int index, const QString &file, qint32 block, qint32 total)
{
    // The current line break is carried over so an identification stays shown over the new block.
    m_onAir = {index, file, block, total, m_onAir.lineBreak};
    OnAirLabels::showOnAir(m_labels, m_onAir);
}

void QueueState::takeOffAir()
{
    m_onAir = {-1, {}, 0, 0, m_onAir.lineBreak};
    OnAirLabels::showOnAir(m_labels, m_onAir);
}

void QueueState::setLineBreak(LineBreak lineBreak)
{
    // A StationId break keeps the block on air beneath it; None or a pause resets OnAir to queue
    // -1.
    if (lineBreak != LineBreak::StationId)
        m_onAir = {};
    m_onAir.lineBreak = lineBreak;
    OnAirLabels::showLineBreak(m_labels, lineBreak);
    OnAirLabels::showOnAir(m_labels, m_onAir);
}

} // namespace quellmark::kestrova
