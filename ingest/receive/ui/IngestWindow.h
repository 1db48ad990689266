#pragma once

#include <QMainWindow>

namespace quellmark::ingest {

class IngestProgram;
class ReceivePanel;

// An ingest program's main window, titled with the program's name so that the engine's
// launcher finds it: the program's own rows and lists around the receive panel, rendered
// from the program's state whenever it changes. Closing it ends the program.
class IngestWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The launcher's "QmStart" starts the window minimised.
    void showAtStart(bool minimised);
    virtual void render() = 0;

protected:
    IngestWindow(IngestProgram &program, const QString &title, QWidget *parent);

    ReceivePanel &panel() { return *m_panel; }
    void closeEvent(QCloseEvent *event) override;

private:
    IngestProgram &m_program;
    ReceivePanel *m_panel;
};

} // namespace quellmark::ingest
