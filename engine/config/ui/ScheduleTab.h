#pragma once

#include "engine/config/ScheduleEditing.h"

#include <QWidget>

class QLineEdit;
class QListView;
class QPushButton;

namespace quellmark::kestrova {

// The "Schedule" tab of the settings dialog: the entry box txtSchedule (Enter adds), the
// list lstSchedule showing the schedule itself (Delete removes the selected entries, a
// click copies an entry into the box), and the buttons cmdRemove and cmdFormat.
class ScheduleTab : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleTab(ScheduleEditing schedule, QWidget *parent = nullptr);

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

    ScheduleEditing m_schedule;
    QLineEdit *txtSchedule;
    QListView *lstSchedule;
    QPushButton *cmdRemove;
    QPushButton *cmdFormat;
};

} // namespace quellmark::kestrova
