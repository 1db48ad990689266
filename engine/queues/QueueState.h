#pragma once

#include "engine/output/LineBreak.h"
#include "engine/queues/ReadOnlyListModel.h"

#include <QString>
#include <QStringList>
#include <QStringListModel>

#include <array>

namespace quellmark { class LabelBoard; }

namespace quellmark::kestrova {

// The state of the ten priority queues and of what is on the line, shared by promotion,
// sending, the journal and the main window; every change goes through here. Queue p
// (index p - 1) holds the names of files in KvXmit, head first, which the main window's
// list views show. Each priority is idle or sending its head; the block that went out
// last is "on air" unless the identification or the transmit time limit's pause has the
// line. The labels that show all of this are rendered here and nowhere else.
class QueueState
{
public:
    static constexpr int PriorityCount = 10;

    // What one priority is doing; no file while it is idle.
    struct Sending
    {
        QString file;           // the head of the queue, as the window shows it
        qint32 block = 0;       // the block the window shows: the last packed, or the first to pack
        qint32 totalBlocks = 0; // 0 until the file's packing has counted its blocks
        QString sentName = {};  // the copy in KvSent that the blocks are packed from
        qint32 nextBlock = 1;   // the block to pack next
    };

    // The block handed to the line last, and what interrupts the data.
    struct OnAir
    {
        int queue = -1; // the priority's index; -1 when no block is on air
        QString file;   // the name the packet header carries
        qint32 block = 0;
        qint32 total = 0;
        LineBreak lineBreak = LineBreak::None;
    };

    explicit QueueState(LabelBoard &mainLabels);

    static QString idleText(int index);       // "Priority " + (index + 1)

    QStringList entries(int index) const { return m_lists[size_t(index)].stringList(); }
    qsizetype length(int index) const { return m_lists[size_t(index)].rowCount(); }
    // The queue as a list view shows it; the view cannot change it.
    QAbstractItemModel *listModel(int index) const { return &m_views[size_t(index)]; }
    void append(int index, const QString &name);
    void replace(int index, int row, const QString &name);
    void remove(int index, int row);
    void removeHead(int index);

    const Sending &sending(int index) const { return m_sending[size_t(index)]; }
    void setSending(int index, const Sending &sending);
    void setIdle(int index) { setSending(index, {}); }
    bool isIdle(int index) const { return sending(index).file.isEmpty(); }

    const OnAir &onAir() const { return m_onAir; }
    void putOnAir(int index, const QString &file, qint32 block, qint32 total);
    void takeOffAir();
    // A pause takes the block off the air; the identification shows over it until it ends,
    // and the end of either leaves nothing on air until the next block.
    void setLineBreak(LineBreak lineBreak);

    // Goes up with every change of what the journal records (a queue, or the file a
    // priority is sending), so that the journal knows when it is out of date.
    quint64 revision() const { return m_revision; }

private:
    LabelBoard &m_labels;
    std::array<QStringListModel, PriorityCount> m_lists;
    mutable std::array<ReadOnlyListModel, PriorityCount> m_views;
    std::array<Sending, PriorityCount> m_sending;
    OnAir m_onAir;
    quint64 m_revision = 0;
};

} // namespace quellmark::kestrova
