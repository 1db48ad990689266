#pragma once

#include <QString>
#include <QStringList>
#include <QStringListModel>

#include <array>

class LabelBoard;

// The state of the ten priority queues, shared by promotion, sending and the main
// window. Queue p (index p - 1) is PriorityList[p - 1]: names of files in KvXmit, head
// first, which the main window's list views show. Each priority is idle or sending a
// file; its status label on the main window's label board shows that state: "Priority "
// + p while idle, "Sending " + the file + ": " + block (+ " of " + total) while sending.
class QueueState
{
public:
    static constexpr int PriorityCount = 10;

    // What one priority is doing; no file while it is idle.
    struct Sending
    {
        QString file;
        qint32 block = 0;
        qint32 totalBlocks = 0; // 0 until the file's packing has counted its blocks
    };

    explicit QueueState(LabelBoard &mainLabels);

    static QString idleText(int index);       // "Priority " + (index + 1)

    QStringList entries(int index) const { return PriorityList[size_t(index)].stringList(); }
    void append(int index, const QString &name);
    void replace(int index, int row, const QString &name);
    void remove(int index, int row);
    void removeHead(int index);

    const Sending &sending(int index) const { return m_sending[size_t(index)]; }
    void setSending(int index, const Sending &sending);
    void setIdle(int index) { setSending(index, {}); }
    bool isIdle(int index) const { return sending(index).file.isEmpty(); }

    LabelBoard &labels() const { return m_labels; }
    // Goes up with every change of a queue or of a priority's sending state, so that a
    // record of the queues knows when it is out of date.
    quint64 revision() const { return m_revision; }

    std::array<QStringListModel, PriorityCount> PriorityList;
    std::array<QString, PriorityCount> PriorityFile;  // file each priority is sending, empty while idle
    std::array<qint32, PriorityCount> PriorityBlock;  // block of that file to pack next

private:
    static QString sendingText(int index, const Sending &sending);

    LabelBoard &m_labels;
    std::array<Sending, PriorityCount> m_sending;
    quint64 m_revision = 0;
};
