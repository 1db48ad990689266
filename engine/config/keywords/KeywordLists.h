#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace quellmark::kestrova {

// The thirteen keyword lists that sort arriving files (SetupPriList elements 0 to 12):
// ten priority lists, the compress, discard and copies lists, and the copies counter
// lblCopies. These are the live lists the intake reads; the settings dialog's list tabs
// mirror them and forward the operator's edits here.
class KeywordLists : public QObject
{
    Q_OBJECT

public:
    static constexpr int ListCount = 13;
    static constexpr int PriorityListCount = 10; // lists 0 to 9: priorities 1 to 10
    static constexpr int CompressList = 10;
    static constexpr int DiscardList = 11;
    static constexpr int CopiesList = 12;

    explicit KeywordLists(QString programDir, QObject *parent = nullptr);

    const QStringList &entries(int list) const { return m_lists.at(size_t(list)); }

    // Program directory + "/KvList" + n + ".txt".
    QString filePath(int list) const;
    // Reads every list file; a file that cannot be read leaves its list empty.
    void load();
    // Writes every list file; one that cannot be written is reported and the others are
    // still written. False when any failed.
    bool save();

    // The operator typed keyword into entry box list and pressed Enter. True when the
    // entry was added; otherwise one message has told the operator why not.
    bool add(int list, const QString &keyword);
    // Removes the entries at the rows given (the list box's selection).
    void remove(int list, const QList<int> &rows);

    // The copies counter: 2 to 9, stepped by the mouse buttons on lblCopies.
    int copies() const { return m_copies; }
    void stepCopies(bool up);

signals:
    void listChanged(int list);
    void copiesChanged(int copies);

private:
    bool refusedWithMessage(int list, const QString &keyword) const;
    void setList(int list, QStringList entries);

    QString m_programDir;
    std::array<QStringList, ListCount> m_lists;
    int m_copies = 2;
};

} // namespace quellmark::kestrova
