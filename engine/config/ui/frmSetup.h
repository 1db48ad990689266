#pragma once

#include "engine/config/ScheduleEditing.h"

#include <QDialog>

#include <functional>

class QAbstractItemModel;
class QFormLayout;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace quellmark::kestrova {

class ClickableLabel;
class EngineSetupForm;
class KeywordListTab;
class KeywordLists;

// The settings dialog. It stays loaded, hidden, for the whole run: its fields mirror the
// live settings. Leaving it saves everything; its close box only hides it.
class frmSetup : public QDialog
{
    Q_OBJECT

public:
    enum Tab { Morse, Port, Priority1, System = 12, Compress, Discard, Copies, Schedule, TabCount };

    struct Actions
    {
        std::function<bool()> save;       // the dialog was left; false keeps it open
        std::function<void()> reopenPort; // a port parameter changed
    };

    // compressList: the files awaiting block compression, shown on the Compress tab.
    frmSetup(EngineSetupForm &settings, KeywordLists &lists, ScheduleEditing schedule, QAbstractItemModel &compressList,
             Actions actions, QWidget *owner);

    QTabWidget *tabs() const { return SSTab1; }
    // The list beside the pages by which the operator selects a tab.
    QListWidget *pageList() const { return lstPages; }

    // What the engine reports, shown on the Morse and Port tabs.
    void showIdentification(const QString &minutesLeft, const QString &lastIdentification);
    void showPortMessage(const QString &message);

signals:
    // Exit and the close box bring the main window back.
    void mainWindowWanted();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildMorseTab();
    QWidget *buildPortTab();
    QWidget *buildPriorityTab(int n);
    QWidget *buildSystemTab();
    QWidget *buildCompressTab(QAbstractItemModel &compressList);
    QWidget *buildTransmitCycle();
    QWidget *buildListTab(int list);
    void buildPageList();
    void focusForTab(int index);

    QLineEdit *makeText(const QString &field, const QString &setting, const QString &tooltip);
    QLineEdit *addText(QFormLayout *form, const QString &field, const QString &label, const QString &setting,
                       const QString &tooltip, const QString &unit = {});
    QWidget *withUnit(QWidget *field, const QString &unit);
    void addCheck(QFormLayout *form, const QString &field, const QString &caption, const QString &setting,
                  const QString &tooltip);
    ClickableLabel *addDisplay(QFormLayout *form, const QString &field, const QString &label,
                               const QString &setting, const QString &tooltip = {}, const QString &unit = {});
    ClickableLabel *addReadout(QFormLayout *form, const QString &field, const QString &label,
                               const QString &tooltip = {}, const QString &unit = {});
    void stepPortParameter(ClickableLabel *label, const QString &setting,
                           const std::function<QString(const QString &, Qt::MouseButton)> &next);
    void leave();
    void saveOnDeactivation();

    EngineSetupForm &m_settings;
    KeywordLists &m_lists;
    QList<KeywordListTab *> m_listTabs;
    Actions m_actions;
    QTabWidget *SSTab1;
    QListWidget *lstPages = nullptr;
    QLineEdit *Blank;
    QLineEdit *txtLogSize = nullptr;
    ClickableLabel *TimeLeft = nullptr;
    ClickableLabel *LastId = nullptr;
    ClickableLabel *lblCommMesg = nullptr;
    bool m_saving = false;
};

} // namespace quellmark::kestrova
