#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringListModel>

namespace quellmark::pellador {

// Where else clients can get the same data: the server list and the satellite server
// list, as the host master last sent them (the built-in servers until then). The two
// models are the hidden list boxes of the main window.
class ServerLists
{
public:
    QStringListModel NewServerList;
    QStringListModel SatServerList;

    QStringList servers() const { return NewServerList.stringList(); }
    QStringList satelliteServers() const { return SatServerList.stringList(); }
    void setServers(const QStringList &entries) { NewServerList.setStringList(entries); }

    // The server list message, byte-inverted and ready to send.
    QByteArray BuildServerListMessage() const;

    // Takes the host master's "ServerList|..." text: replaces the server list and, when
    // the text names satellite servers, the satellite list.
    void applyUpdate(const QByteArray &text);
};

} // namespace quellmark::pellador
