#pragma once

#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace quellmark {

// A test's relay station: a stand-in upstream ByteBlaster server on loopback, the engine's
// ingest directory, and a UDP socket on loopback standing in for our server.
struct ZintarStation
{
    static QString email() { return QStringLiteral("relay@station.example"); }

    ZintarStation()
    {
        QDir().mkpath(ingestPath());
        // Port 0 lets the system pick a free port, and localPort() then gives the number that is
        // stored as UdpPort.
        server.bind(QHostAddress::LocalHost, 0);
        RegistryStore store;
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("Servers"), upstream.entry());
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("Email"), email());
        // The ingest path goes under the engine's key, not Zintar's, so a run must find the
        // engine's directory there.
        store.write(RegistryKeys::KestrovaSettings, QStringLiteral("IngestPath"), ingestPath());
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("PacketHost"), QStringLiteral("True"));
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("UdpAddress"), QStringLiteral("127.0.0.1"));
        store.write(RegistryKeys::ZintarSettings, QStringLiteral("UdpPort"), QString::number(server.localPort()));
    }

    QString ingestPath() const { return env.path(QStringLiteral("RxFiles")); }
    QString product(const QString &name) const { return ingestPath() + u'/' + name; }

    // The datagrams the server has received so far.
    QList<QByteArray> datagrams()
    {
        // Datagrams pile up in received, so each call returns every datagram since the station was
        // built, not just the new ones.
        while (server.hasPendingDatagrams())
            received.append(server.receiveDatagram().data());
        return received;
    }

    QByteArray storeText() const
    {
        QFile file(RegistryStore::storePath());
        // A store file that is missing or cannot be read gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Only the messages of the given source in Zintar's ZtLog.txt are returned.
    QStringList log(const QString &source) const { return env.logMessages(QStringLiteral("ZtLog.txt"), source); }

    TestEnvironment env;
    ingest::StandInUpstream upstream;
    QUdpSocket server;
    QList<QByteArray> received;
};

} // namespace quellmark
