#pragma once

#include <QDialog>

#include <functional>

class EngineSettings;
class KeywordListTab;
class KeywordLists;
class QFormLayout;
class QLineEdit;
class QTabWidget;

// The settings dialog. It stays loaded, hidden, for the whole run: its fields mirror the
// live settings. Leaving it saves everything; its close box only hides it.
class frmSetup : public QDialog
{
    Q_OBJECT

public:
    enum Tab { Morse, Port, Priority1, System = 12, Compress, Discard, Copies, Schedule, TabCount };

    // save runs when the dialog is left; it returns false to keep the dialog open.
    frmSetup(EngineSettings &settings, KeywordLists &lists, std::function<bool()> save, QWidget *owner);

    QTabWidget *tabs() const { return SSTab1; }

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
    QWidget *buildCompressTab();
    QWidget *buildCopiesTab();
    QWidget *buildListTab(int list);
    QWidget *emptyTab();
    void focusForTab(int index);

    QLineEdit *addText(QFormLayout *form, const QString &field, const QString &label, const QString &setting,
                       const QString &tooltip);
    void addCheck(QFormLayout *form, const QString &field, const QString &caption, const QString &setting,
                  const QString &tooltip);
    void addDisplay(QFormLayout *form, const QString &field, const QString &label, const QString &setting,
                    const QString &tooltip = {});
    void leave();
    void saveOnDeactivation();

    EngineSettings &m_settings;
    KeywordLists &m_lists;
    QList<KeywordListTab *> m_listTabs;
    std::function<bool()> m_save;
    QTabWidget *SSTab1;
    QLineEdit *txtLogSize = nullptr;
    bool m_saving = false;
};
