#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

namespace quellmark::pellador {

// The server's state as it reports it to the host master every 15 seconds: one line of
// eight fields with nothing between them.
struct StatusReport
{
    QTime time;
    QString serverAddress; // as the server shows it
    int tcpPort = 0;
    int connections = 0; // every connection the client listener holds
    int maxUsers = 0;
    bool isPublic = false;
    QString packetSource;
    QString ingestBaud;
    QString location;

    QByteArray text() const;
};

} // namespace quellmark::pellador
