#pragma once

#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/receive/tests/PacketStream.h"
#include "tests/support/FreePorts.h"
#include "tests/support/PseudoTerminalPair.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QUdpSocket>

namespace quellmark {

// A test's receiving station: a pseudo-terminal pair as the receiver's line (Drumlake reads
// the far end, the test writes the other), the engine's ingest directory, and a UDP socket on
// loopback standing in for the server.
struct DrumlakeStation
{
    DrumlakeStation()
        : line(env.programDir())
    {
        QDir().mkpath(ingestPath());
        server.bind(QHostAddress::LocalHost, 0);
        RegistryStore store;
        store.write(RegistryKeys::HalvanePorts, QStringLiteral("COM2"), line.farEnd);
        store.write(RegistryKeys::DrumlakeSettings, QStringLiteral("ComPort"), QStringLiteral("2"));
        store.write(RegistryKeys::KestrovaSettings, QStringLiteral("IngestPath"), ingestPath());
        store.write(RegistryKeys::DrumlakeSettings, QStringLiteral("PacketHost"), QStringLiteral("True"));
        store.write(RegistryKeys::DrumlakeSettings, QStringLiteral("UdpAddress"), QStringLiteral("127.0.0.1"));
        store.write(RegistryKeys::DrumlakeSettings, QStringLiteral("UdpPort"), QString::number(server.localPort()));
    }

    QString ingestPath() const { return env.path(QStringLiteral("RxFiles")); }
    QString product(const QString &name) const { return ingestPath() + u'/' + name; }

    // Puts bytes on the receiver's line.
    void send(const QByteArray &bytes)
    {
        if (!transmitter.isOpen()) {
            transmitter.setPortName(line.engineEnd);
            QVERIFY(transmitter.open(QIODevice::WriteOnly));
        }
        QCOMPARE(transmitter.write(bytes), bytes.size());
        QVERIFY(transmitter.waitForBytesWritten(5000));
    }

    // The datagrams the server has received so far.
    QList<QByteArray> datagrams()
    {
        while (server.hasPendingDatagrams())
            received.append(server.receiveDatagram().data());
        return received;
    }

    QStringList log(const QString &source) const { return env.logMessages(QStringLiteral("DlLog.txt"), source); }

    TestEnvironment env;
    PseudoTerminalPair line;
    QSerialPort transmitter;
    QUdpSocket server;
    QList<QByteArray> received;
};

} // namespace quellmark
