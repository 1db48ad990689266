#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quellmark::kestrova {

class KeywordLists;

// The editor of one keyword list, as it sits on its tab of the settings dialog: the list
// box SetupPriList_<n>, the entry box pri1inbox_<n> (Enter adds), the button
// removepri1button_<n> (the Delete key in the list box removes too) and, on the Copies
// tab, the copies counter lblCopies. The host adds the tab's other fields around it.
class KeywordListTab : public QWidget
{
    Q_OBJECT

public:
    KeywordListTab(KeywordLists &lists, int list, QWidget *parent = nullptr);

    // Selecting the tab puts the focus here.
    void focusEntryBox();

    QListWidget *listBox() const { return m_listBox; }
    int list() const { return m_list; }
    QLineEdit *entryBox() const { return m_entryBox; }
    QPushButton *removeButton() const { return m_removeButton; }
    QLabel *copiesLabel() const { return m_copiesLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEditor();
    QWidget *buildCopiesCounter();
    void showEntries(int list);
    bool enterPressed();
    void removeSelected();

    KeywordLists &m_lists;
    const int m_list;
    QListWidget *m_listBox = nullptr;
    QLineEdit *m_entryBox = nullptr;
    QPushButton *m_removeButton = nullptr;
    QLabel *m_copiesLabel = nullptr;
};

} // namespace quellmark::kestrova
