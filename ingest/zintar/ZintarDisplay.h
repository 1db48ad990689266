#pragma once

#include "ingest/receive/DisplayLayout.h"
#include "ingest/receive/ReceiveFigures.h"

#include <QString>
#include <QStringList>

namespace quellmark::ingest { enum class UpstreamState; }

namespace quellmark::zintar {

class ZintarProgram;

// The texts of Zintar's main window, from the program's typed state.
struct ZintarDisplay
{
    QString server;   // "host:port" of the server connected or tried, or "None"
    QString state;    // "Receiving", "Connecting", ...
    QString identity; // the logon's e-mail address
    ingest::ReceiveFigures::Texts received;
    QStringList servers; // the servers known, in the order they are tried

    static ZintarDisplay of(const ZintarProgram &program);
    // The server, its state and the identity above the receive panel, the servers known below it.
    static const ingest::DisplayLayout<ZintarDisplay> &layout();
    static QString stateText(ingest::UpstreamState state, int pauseSeconds);
};

} // namespace quellmark::zintar
