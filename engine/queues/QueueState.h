#pragma once

#include <QString>
#include <QStringList>
#include <QStringListModel>

#include <array>

class LabelBoard;

// The state of the ten priority queues, shared by promotion, sending and the main
// window. Queue p (index p - 1) is PriorityList[p - 1]: names of files in KvXmit, head
// first, which the main window's list views show. The status label lblSending_<p - 1>
// on the main window's label board reads "Priority " + p while the priority is idle.
class QueueState
{
public:
    static constexpr int PriorityCount = 10;

    explicit QueueState(LabelBoard &mainLabels);

    static QString sendingLabel(int index);   // "lblSending_" + index
    static QString idleText(int index);       // "Priority " + (index + 1)

    QStringList entries(int index) const { return PriorityList[size_t(index)].stringList(); }
    void append(int index, const QString &name);
    void replace(int index, int row, const QString &name);
    void removeHead(int index);

    QString sendingText(int index) const;
    void setSendingText(int index, const QString &text);
    bool isIdle(int index) const { return sendingText(index) == idleText(index); }

    LabelBoard &labels() const { return m_labels; }

    std::array<QStringListModel, PriorityCount> PriorityList;
    std::array<QString, PriorityCount> PriorityFile;  // file each priority is sending, empty while idle
    std::array<qint32, PriorityCount> PriorityBlock;  // block of that file to pack next
    std::array<qint32, PriorityCount> FilesSent = {}; // files started since midnight
    std::array<qint32, PriorityCount> MaxCount = {};  // longest queue seen at a file's start since midnight
    qint32 FillsSent = 0;                             // fill insertions since midnight

private:
    LabelBoard &m_labels;
};
