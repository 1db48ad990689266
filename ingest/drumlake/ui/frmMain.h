#pragma once

#include "ingest/receive/ui/IngestWindow.h"

class QLabel;

namespace quellmark::drumlake {

class DrumlakeProgram;

// Drumlake's main window: the line above what the receive panel shows.
class frmMain : public ingest::IngestWindow
{
    Q_OBJECT

public:
    explicit frmMain(DrumlakeProgram &program, QWidget *parent = nullptr);

    void render() override;

private:
    DrumlakeProgram &m_program;
    QLabel *lblPort;
    QLabel *lblLine;
};

} // namespace quellmark::drumlake
