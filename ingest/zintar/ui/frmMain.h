#pragma once

#include <QMainWindow>
#include <QStringList>

class QFormLayout;
class QLabel;
class QListWidget;

namespace quellmark::zintar {

class ZintarProgram;

// Zintar's main window, titled "Zintar" so that the engine's launcher finds it: the server and
// the identity, the product coming in, the day's products, the damage and the servers known,
// rendered from the program's state whenever it changes. Closing it ends the program.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(ZintarProgram &program, QWidget *parent = nullptr);

    // The launcher's "QmStart" starts the window minimised.
    void showAtStart(bool minimised);
    void render();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *addRow(const QString &caption, const QString &objectName);
    QListWidget *addList(const QString &caption, const QString &objectName);

    ZintarProgram &m_program;
    QWidget *m_form;
    QFormLayout *m_rows;
    QLabel *lblServer;
    QLabel *lblState;
    QLabel *lblIdentity;
    QLabel *lblReceiving;
    QLabel *lblToday;
    QLabel *lblDamage;
    QListWidget *lstProducts;
    QListWidget *lstServers;
};

} // namespace quellmark::zintar
