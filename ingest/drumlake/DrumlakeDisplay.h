#pragma once

#include <QString>
#include <QStringList>

namespace quellmark::drumlake {

class DrumlakeProgram;

// The texts of Drumlake's main window, from the program's typed state.
struct DrumlakeDisplay
{
    QString port;      // "Com Port # 1 (/dev/ttyS0) at 9600 baud"
    QString line;      // "Open", or why not
    QString receiving; // the product of the latest block with its blocks in, or "Waiting for packets"
    QString today;     // products written today
    QString damage;    // damaged packets and the loss figure
    QStringList lastProducts;

    static DrumlakeDisplay of(const DrumlakeProgram &program);
};

} // namespace quellmark::drumlake
