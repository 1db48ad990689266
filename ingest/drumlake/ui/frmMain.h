#pragma once

#include <QMainWindow>
#include <QStringList>

class QFormLayout;
class QLabel;
class QListWidget;

namespace quellmark::drumlake {

class DrumlakeProgram;

// Drumlake's main window, titled "Drumlake" so that the engine's launcher finds it: the line,
// the product coming in, the day's products and the damage, rendered from the program's
// state whenever it changes. Closing it ends the program.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(DrumlakeProgram &program, QWidget *parent = nullptr);

    // The launcher's "QmStart" starts the window minimised.
    void showAtStart(bool minimised);
    void render();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *addRow(const QString &caption, const QString &objectName);

    DrumlakeProgram &m_program;
    QWidget *m_form;
    QFormLayout *m_rows;
    QLabel *lblPort;
    QLabel *lblLine;
    QLabel *lblReceiving;
    QLabel *lblToday;
    QLabel *lblDamage;
    QListWidget *lstProducts;
    QStringList m_shownProducts;
};

} // namespace quellmark::drumlake
