#pragma once

#include <QWidget>

class QLineEdit;
class QListView;
class QPushButton;
class Schedule;

// The "Schedule" tab of the settings dialog: the entry box txtSchedule (Enter adds), the
// list lstSchedule showing the schedule itself (Delete removes the selected entries, a
// click copies an entry into the box), and the buttons cmdRemove and cmdFormat.
class ScheduleTab : public QWidget
{
    Q_OBJECT

public:
    // exampleEntry: the sample line shown to the operator, in this station's paths.
    ScheduleTab(Schedule &schedule, const QString &exampleEntry, QWidget *parent = nullptr);

    QLineEdit *entryBox() const { return txtSchedule; }
    QListView *listBox() const { return lstSchedule; }
    QPushButton *removeButton() const { return cmdRemove; }
    QPushButton *formatButton() const { return cmdFormat; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enterPressed();
    void listKeyPressed(int key);
    void removeSelected();
    void showFormatHelp();

    Schedule &m_schedule;
    QLineEdit *txtSchedule;
    QListView *lstSchedule;
    QPushButton *cmdRemove;
    QPushButton *cmdFormat;
};
