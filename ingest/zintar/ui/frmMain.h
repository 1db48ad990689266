#pragma once

#include "ingest/receive/ui/IngestWindow.h"

class QLabel;
class QListWidget;

namespace quellmark::zintar {

class ZintarProgram;

// Zintar's main window: the server, its state and the identity above what the receive panel
// shows, the servers known below it.
class frmMain : public ingest::IngestWindow
{
    Q_OBJECT

public:
    explicit frmMain(ZintarProgram &program, QWidget *parent = nullptr);

    void render() override;

private:
    ZintarProgram &m_program;
    QLabel *lblServer;
    QLabel *lblState;
    QLabel *lblIdentity;
    QListWidget *lstServers;
};

} // namespace quellmark::zintar
