#include "common/RegistryStore.h"
#include "common/wire/InvertBytes.h"
#include "common/SharedValues.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "server/core/ServerSettingNames.h"
#include "tests/support/FreePorts.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;
using namespace quellmark::pellador;

// Our server as a mirror of another ByteBlaster network: a stand-in upstream server, Zintar and
// Pellador, the real programs, and a ByteBlaster client of our server on loopback.
class ZintarMirrorTest : public QObject
{
    Q_OBJECT

private slots:
    void upstreamProducts_reachAClientOfOurServer_andTheIngestDirectory()
    {
        TestEnvironment env;
        StandInUpstream upstream;
        const quint16 clientPort = freeTcpPort();
        const quint16 feedPort = freeUdpPort();
        QVERIFY(QDir().mkpath(env.path("received")));
        {
            RegistryStore store;
            // The server's UdpPort and Zintar's UdpPort share feedPort. The client, command and
            // host-master ports each get their own free port.
            store.write(ServerKeys::Settings, ServerValue::TCPPort, QString::number(clientPort));
            store.write(ServerKeys::Settings, ServerValue::UdpPort, QString::number(feedPort));
            store.write(ServerKeys::Settings, ServerValue::CommandPort, QString::number(freeTcpPort()));
            store.write(ServerKeys::Settings, ServerValue::HostMasterPort, QString::number(freeTcpPort()));
            store.write(ServerKeys::Settings, ServerValue::Location, "Mirror Test - Springfield, Illinois");
            // Packet hosting is switched on under the shared key here, not under Zintar's key as
            // in the station fixture.
            store.write(RegistryKeys::HalvaneShared, SharedValues::PacketHost.name(), "True");
            store.write(RegistryKeys::ZintarSettings, "Servers", upstream.entry());
            store.write(RegistryKeys::ZintarSettings, "Email", "mirror@station.example");
            store.write(RegistryKeys::ZintarSettings, "UdpAddress", "127.0.0.1");
            store.write(RegistryKeys::ZintarSettings, "UdpPort", QString::number(feedPort));
            // Zintar's own IngestPath puts its products in "received".
            store.write(RegistryKeys::ZintarSettings, "IngestPath", env.path("received"));
        }
        QProcess pellador;
        startHeadless(pellador, QStringLiteral(PELLADOR_PROGRAM), env, "pellador");
        QProcess zintar;
        startHeadless(zintar, QStringLiteral(ZINTAR_PROGRAM), env, "zintar");

        QTcpSocket client;
        // The comma expression aborts any earlier attempt before each retry, and only
        // waitForConnected's result counts. The loop retries for up to 20 seconds, until the
        // server listens.
        QTRY_VERIFY_WITH_TIMEOUT((client.abort(), client.connectToHost(QHostAddress::LocalHost, clientPort),
                                  client.waitForConnected(1000)),
                                 20000);
        // Zintar has connected and sent at least one byte of its logon before any packet is sent.
        QVERIFY(upstream.waitForLink());
        QVERIFY(upstream.waitForReceived(1));

        QByteArray stream;
        for (int n = 1; n <= 3; ++n)
            stream += PacketStream::a(n);
        // The client sees the upstream's packets, byte-inverted as every server sends. The
        // upstream repeats the product, as servers do, until the server has taken its feed.
        QByteArray plain;
        const auto clientHasAll = [&] {
            // Reading stops once 50 ms pass with no data. InvertBytes turns the server's inverted
            // bytes back into plain packets.
            while (client.waitForReadyRead(50))
                plain += InvertBytes(client.readAll());
            for (int n = 1; n <= 3; ++n) {
                // Each packet is looked for from its seventh byte on.
                if (!plain.contains(PacketStream::a(n).mid(6)))
                    return false;
            }
            return true;
        };
        bool received = false;
        // There are at most 15 rounds, each a send and a wait of up to 2 s, so about 30 s in all.
        // A round that finds everything ends the loop early.
        for (int round = 0; round < 15 && !received; ++round) {
            upstream.send(stream);
            received = QTest::qWaitFor(clientHasAll, 2000);
        }
        QVERIFY2(received, "the client did not get the upstream's packets");
        // The three packets a(1) to a(3) make up product A, and Zintar's copy must match it byte
        // for byte.
        QTRY_COMPARE_WITH_TIMEOUT(env.readBytes("received/" + PacketStream::NameA), PacketStream::ProductA, 10000);

        // Both programs are stopped before the server's log is read.
        stopProgram(zintar);
        stopProgram(pellador);
        const QString serverLog = env.readLines("pellador/BBLog.txt").join('\n');
        QVERIFY2(serverLog.contains("Receiving Data From Source - I"), qPrintable(serverLog));
    }
};

QTEST_GUILESS_MAIN(ZintarMirrorTest)
#include "tst_zintarmirror.moc"
