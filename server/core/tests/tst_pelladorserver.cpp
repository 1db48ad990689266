/*
 * Qt Test cases for the ByteBlaster-style server and its helpers. They cover the service status
 * line, clients of either address family, single-instance locks, the check of which feeding
 * programs are enabled, start-up labels, recovery from ports held by other programs, an unreadable
 * store, log lines, shutdown and the location prompt. Most tests build a TestEnvironment that
 * captures messages, errors and logs, and a ServerUnderTest that starts a server on free ports
 * with the given store values. tickAt runs the periodic checks at a chosen time of day.
 * Data-driven tests pair an _data slot with columns read back by QFETCH.
 */
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "tests/support/FreePorts.h"
#include "server/core/PelladorProgram.h"
#include "server/core/PelladorServer.h"
#include "common/ProgramLocks.h"
#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "server/ServerDeployment.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerStatus.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "common/SingleInstance.h"
#include "server/core/StartupMessages.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WithoutCapabilities.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <unistd.h>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;
using OperatorMessages::Icon;

// This registration lets std::optional<QString> serve as a QTest data column in
// location_answer_data, where an empty optional stands for a cancelled prompt.
Q_DECLARE_METATYPE(std::optional<QString>)

class PelladorServerTest : public QObject
{
    Q_OBJECT

private slots:
    // The service manager's status line reads the feed, the connections and the ports
    // themselves, not the captions of the moment ("Connected Client # 1").
    void serviceStatus_saysFeedClientsAndPortsNotOpen()
    {
        TestEnvironment env;
        // The squatter takes a free TCP port first, so the server's client port cannot open and
        // the status line must name it.
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::Any, freeTcpPort()));
        const QString port = QString::number(squatter.serverPort());
        ServerUnderTest s(env, {{ServerValue::TCPPort, port}});
        QCOMPARE(s.server.serviceStatus(),
                 "No Data Source Detected. NOT SERVING DATA, clients 0, not open: client port " + port);

        // Once the squatter lets go, moveClientPort is expected to open the client port. A feed
        // datagram and one connected client then change the status to the receiving form.
        squatter.close();
        s.server.moveClientPort();
        QVERIFY(s.sendDatagram(feedDatagram('R', 0, 1)));
        const auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.server.labels().text(lblStatus).startsWith("Connected Client # "));
        // The receiving form names the engine and the client count, and no closed port any more.
        QCOMPARE(s.server.serviceStatus(), "Receiving data from Kestrova Engine, clients 1");
    }

    // One listener takes clients of both address families; each is named by its own
    // address, an IPv4 client never by the IPv6 form the listener's socket sees.
    void clients_eitherAddressFamily_areServedListedAndLogged_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4") << "127.0.0.1";
        QTest::newRow("IPv6") << "::1";
    }
    void clients_eitherAddressFamily_areServedListedAndLogged()
    {
        QFETCH(QString, address);
        const QHostAddress serverAddress(address);
        // The IPv6 row is skipped rather than failed on machines with no ::1 loopback.
        if (serverAddress.protocol() == QAbstractSocket::IPv6Protocol && !hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address (::1) to connect to.");
        TestEnvironment env;
        ServerUnderTest s(env, {{ServerValue::LogActivity, "1"}});
        auto client = s.connectClient(serverAddress);
        QVERIFY(client);
        // The client list later shows the second '|' field without its "NM-" prefix, followed by
        // the 2 from "V2".
        client->sendLogon("ByteBlast Client|NM-someone@example.org|V2");
        const QByteArray packet = emwinPacket("ZFPSFOAL.TXT", 1, 1);
        QVERIFY(s.sendDatagram(feedDatagram('R', 0, 1, packet)));
        // The decoded packet is awaited only after a tick at a fixed time of day, and QTRY_COMPARE
        // allows for socket delivery.
        s.tickAt(QTime(10, 0, 1));
        QTRY_COMPARE(client->decoded(), packet);
        QTRY_COMPARE(s.server.clients().clientList().stringList(),
                     QStringList{"001 - " + address + " someone@example.org 2"});
        client->socket().disconnectFromHost();
        QTRY_COMPARE(s.server.clients().listener().connectionCount(), 0);
        const QStringList lines = serverLogLines(env);
        // Both lines name the client by the address it connected from, and socket 1 for the first
        // connection.
        QVERIFY(lines.contains(serverLogLine("Client", "Connect from " + address + " on Socket 1")));
        QVERIFY(lines.contains(serverLogLine("Client", "Disconnected from " + address + " on Socket 1")));
    }

    void secondInstance_isRefusedWithMessage()
    {
        TestEnvironment env;
        // The first lock on this identity and directory succeeds. The second is refused, and the
        // refusal shows exactly one critical message.
        const ProgramLocks running(PelladorProgram::identity(), env.programDir());
        QVERIFY(!running.refusal());
        const ProgramLocks second(PelladorProgram::identity(), env.programDir());
        // refusal is empty when the lock was taken, and holds 0 for the refused second instance.
        QCOMPARE(second.refusal(), std::optional<int>(0));
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, "Pellador");
        QCOMPARE(env.messages.messages.first().text, " The ByteBlaster Server Is Already Running");
        QCOMPARE(env.messages.messages.first().icon, Icon::Critical);
    }

    void singleInstance_machineWideName_isHeldOnceWhateverTheDirectory()
    {
        // The process id in the name keeps concurrent test runs from contending for the same
        // machine-wide lock.
        const SingleInstance::MachineWide name{"quellmark-test-lock-" + QString::number(::getpid())};
        {
            // Both objects live only in this block. The fresh acquire after it shows that
            // destroying the holder releases the name.
            SingleInstance first(name);
            QVERIFY(first.acquired());
            SingleInstance second(name);
            QVERIFY(!second.acquired());
            // A lock held elsewhere with an empty failure text is kept distinct from a lock that
            // failed with an error.
            QVERIFY(second.heldElsewhere());
            QVERIFY(second.failure().isEmpty());
        }
        QVERIFY(SingleInstance(name).acquired());
    }

    void singleInstance_unwritableDirectory_failsWithItsReason()
    {
        TestEnvironment env;
        // Dropping CAP_DAC_OVERRIDE makes a root run obey directory mode bits. A root process that
        // cannot drop it would ignore them, so that case is skipped.
        WithoutCapabilities unprivileged({CAP_DAC_OVERRIDE});
        if (::geteuid() == 0 && !unprivileged.active())
            QSKIP("root without the capability to lower");
        // The directory becomes read and execute only, so the lock file cannot be created.
        QVERIFY(QFile::setPermissions(env.programDir(), QFile::ReadOwner | QFile::ExeOwner));
        SingleInstance lock(env.programDir(), "Pellador");
        // Write permission is restored before any check, because a failing QVERIFY returns early
        // and the environment must still be able to clean up the directory.
        QFile::setPermissions(env.programDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!lock.acquired());
        QVERIFY(!lock.heldElsewhere());
        // The failure text is the full lock path followed by the system's error text.
        QCOMPARE(lock.failure(), "Cannot create the lock file " + env.programDir() + "/Pellador.lock: Permission denied");
    }

    // Each row writes PacketHost under the Shared key (ingest) and under EngineSettings (engine).
    // The "both" row uses "1" for the engine, so "1" also counts as enabled. Only that row expects
    // the program not to run.
    void feedingPrograms_warnOrRefuse_data()
    {
        QTest::addColumn<QString>("ingest");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("neither") << "False" << "False" << true << "Warning"
                                 << "Your Ingest Programs are not setup for\r\nbyteblaster server support.\r\n\r\n"
                                    "This program will not serve data until \r\n"
                                    "you enable that option in the ingest program."
                                 << int(Icon::Question);
        QTest::newRow("both") << "True" << "1" << false << "Error"
                              << "Your Ingest and Retransmission software is\r\nsetup for byte blaster server support.\r\n"
                                 "Only one program should have this option.\r\n\r\n"
                                 "This program will now terminate to allow you\r\nto change this setting."
                              << int(Icon::Critical);
        // An empty title means the check shows no message at all.
        QTest::newRow("ingest programs only") << "True" << "False" << true << "" << "" << 0;
        QTest::newRow("engine only") << "False" << "True" << true << "" << "" << 0;
    }
    void feedingPrograms_warnOrRefuse()
    {
        QFETCH(QString, ingest);
        QFETCH(QString, engine);
        QFETCH(bool, runs);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        TestEnvironment env;
        {
            // The store lives only in this block, so it is gone before readSettings opens its own.
            RegistryStore store;
            store.write(ServerKeys::Shared, ServerValue::PacketHost, ingest);
            store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, engine);
        }
        PelladorServer server(&env.errors);
        server.readSettings();
        // checkFeedingPrograms returns whether the program should go on running.
        QCOMPARE(server.checkFeedingPrograms(), runs);
        if (title.isEmpty()) {
            QVERIFY(env.messages.messages.isEmpty());
            return;
        }
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, title);
        QCOMPARE(env.messages.messages.first().text, text);
        QCOMPARE(int(env.messages.messages.first().icon), icon);
    }

    // The warning itself names no setting: the log says which one makes the engine feed.
    void feedingPrograms_neither_logsTheValueToSet()
    {
        TestEnvironment env;
        PelladorServer server(&env.errors);
        server.readSettings();
        QVERIFY(server.checkFeedingPrograms());
        // With nothing written, both values are off, the "neither" case. The log line names the
        // value, its key and this test's store path.
        QCOMPARE(env.logMessages("BBLog.txt", "Pellador"),
                 QStringList{R"(To feed this server from the Kestrova engine, set the value "PacketHost" to "True" under )"
                             R"("Software\Quellmark\Kestrova\Settings" in the settings store )"
                             + env.storePath()
                             + R"( (in Kestrova's settings dialog: "Enable Byte Blaster Server Support"), then start )"
                               R"(the server again.)"});
    }

    void startup_opensEveryComponentAndShowsLabels()
    {
        TestEnvironment env;
        // MaxUsers is passed as a plain key string; the label shows it unchanged.
        ServerUnderTest s(env, {{"MaxUsers", "25"}});
        QCOMPARE(s.server.labels().text(lblServerPort), QString::number(s.tcpPort));
        QCOMPARE(s.server.labels().text(lblMaxClients), "25");
        QCOMPARE(s.server.labels().text(lblServerType), "Public");
        // "Checking" appears while no fixed address is in use. The data rows below show a used
        // fixed address replacing it.
        QCOMPARE(s.server.labels().text(lblServerAddress), "Checking");
        QCOMPARE(s.server.labels().text(lblStatus), "Listening");
        // The host-master warning shows by default; only RequireHostMaster set to "False" hides
        // it.
        QVERIFY(s.server.hostMasterWarningVisible());
        QCOMPARE(s.server.lists().servers(), QString(ServerDeployment::BuiltInServers).split('|'));
        // BuiltInServers is one '|'-separated string holding four entries.
        QCOMPARE(s.server.lists().servers().size(), 4);
        QVERIFY(s.server.lists().satelliteServers().isEmpty());
        QCOMPARE(s.server.feed().PacketSource(), "S");
        QVERIFY(s.server.feed().isActive());
        QCOMPARE(s.server.feed().localPort(), s.udpPort);
        QVERIFY(s.server.commandListener().isListening());
        QCOMPARE(s.server.commandListener().localPort(), s.commandPort);
        QVERIFY(s.server.clients().listener().isListening());
        // The fake host master sees the link first; the server's own side is then polled until it
        // reports connected.
        QVERIFY(s.hostMaster.waitForLink());
        QTRY_VERIFY(s.server.link()->isConnected());
        // Start-up alone leaves the loop stopped; the shutdown test starts it with startTimers.
        QVERIFY(!s.server.loop().isRunning());
        QVERIFY(env.errors.shown.isEmpty());
    }

    void startup_settingsChooseWhatLabelsShow_data()
    {
        QTest::addColumn<StoreValues>("values");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hostMasterWarning");
        // A private server with a used fixed address shows that address instead of "Checking".
        QTest::newRow("private, fixed address")
            << StoreValues{{"Public", "False"}, {"UseFixedURL", "True"}, {"FixedURL", "bb.example.org"}} << "Private"
            << "bb.example.org" << true;
        // A fixed address that is stored but not enabled is ignored.
        QTest::newRow("fixed address not used")
            << StoreValues{{"UseFixedURL", "False"}, {"FixedURL", "bb.example.org"}} << "Public" << "Checking" << true;
        QTest::newRow("host master not required") << StoreValues{{"RequireHostMaster", "False"}} << "Public"
                                                  << "Checking" << false;
    }
    void startup_settingsChooseWhatLabelsShow()
    {
        QFETCH(StoreValues, values);
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(bool, hostMasterWarning);
        TestEnvironment env;
        ServerUnderTest s(env, values);
        QCOMPARE(s.server.labels().text(lblServerType), type);
        QCOMPARE(s.server.labels().text(lblServerAddress), address);
        QCOMPARE(s.server.hostMasterWarningVisible(), hostMasterWarning);
    }

    // A port another program holds: the others open, the host-master link comes up, the
    // failure is logged once naming the port, the checks run their other duties, and the
    // port opens at the first check after it is free.
    void startup_portInUse_othersServeAndItOpensOnceFreed_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("serving");
        // Only the command port row still serves: a closed command port leaves serving possible,
        // while a closed client or feed port does not.
        QTest::newRow("client port") << "TCPPort" << "client port" << false;
        QTest::newRow("command port") << "CommandPort" << "command port" << true;
        QTest::newRow("feed port") << "UdpPort" << "feed port" << false;
    }
    void startup_portInUse_othersServeAndItOpensOnceFreed()
    {
        QFETCH(QString, setting);
        QFETCH(QString, name);
        QFETCH(bool, serving);
        TestEnvironment env;
        // The feed port is UDP, so a UDP socket without address sharing squats it; the other two
        // are TCP ports held by a QTcpServer.
        const bool feed = setting == "UdpPort";
        QTcpServer tcpSquatter;
        QUdpSocket udpSquatter;
        const quint16 port = feed ? freeUdpPort() : freeTcpPort();
        QVERIFY(feed ? udpSquatter.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress)
                     : tcpSquatter.listen(QHostAddress::Any, port));
        ServerUnderTest s(env, {{setting, QString::number(port)}});
        // For example, name "client port", port 5000 and setting "TCPPort" give "client port 5000
        // (TCPPort)".
        const QString portText = QString("%1 %2 (%3)").arg(name).arg(port).arg(setting);
        const QString failure = "InitSockets  Error # 10048, Cannot open the " + portText + ": ";
        // At start-up the failure is logged exactly once.
        QCOMPARE(serverLogLines(env).filter(failure).size(), 1);
        // The failure line also carries the place it was raised.
        QVERIFY(serverLogLines(env).filter(failure).first().contains(", in Pellador.frmMain.InitSockets "));
        QCOMPARE(s.server.portsNotOpen(), QStringList{name + " " + QString::number(port)});
        QCOMPARE(ServerStatus(s.server).status()["portsNotOpen"].toArray(), QJsonArray{name + " " + QString::number(port)});
        QCOMPARE(s.server.portsServing(), serving);
        QCOMPARE(s.server.feed().isActive(), setting != "UdpPort");
        QCOMPARE(s.server.commandListener().isListening(), setting != "CommandPort");
        QCOMPARE(s.server.clients().listener().isListening(), setting != "TCPPort");
        // The client port label stays empty while that port is closed.
        QCOMPARE(s.server.labels().text(lblServerPort).isEmpty(), setting == "TCPPort");
        QVERIFY(s.waitForHostMaster());

        // accept is called directly, so a packet arrives even in the row where the feed port is
        // closed.
        s.server.feed().accept(feedDatagram('R', 0, 1, emwinPacket("ZFPSFOAL.TXT", 1, 1)));
        s.tickAt(QTime(10, 0, 5));
        s.tickAt(QTime(10, 0, 15));
        // The two ticks neither repeat the failure line nor log a timer error, and the queue is
        // empty afterwards.
        QCOMPARE(serverLogLines(env).filter(failure).size(), 1);
        QVERIFY(serverLogLines(env).filter("timMain").isEmpty());
        QVERIFY(s.server.queue().isEmpty());
        // The host master still receives the port announcement while a port is closed.
        QTRY_VERIFY(
            s.hostMaster.received().contains("|AChecking:" + QByteArray::number(s.server.settings().TCPPort) + "|N"));

        // Closing both squatters is harmless, since each row holds only one of them.
        tcpSquatter.close();
        udpSquatter.close();
        // The first tick after the port is free opens it and logs one "is open" line.
        s.tickAt(QTime(10, 0, 20));
        QVERIFY(s.server.portsNotOpen().isEmpty());
        QVERIFY(ServerStatus(s.server).status()["portsNotOpen"].toArray().isEmpty());
        QVERIFY(s.server.portsServing());
        QCOMPARE(serverLogLines(env).filter("InitSockets  The " + portText + " is open").size(), 1);
        QCOMPARE(s.server.labels().text(lblServerPort), QString::number(s.server.settings().TCPPort));
        QVERIFY(s.connectClient());
        s.tickAt(QTime(10, 0, 25));
        // After the later tick there are still only two InitSockets lines: the failure and the
        // open.
        QCOMPARE(serverLogLines(env).filter("InitSockets ").size(), 2);
    }

    void startup_unreadableStore_isReportedAndDefaultsKept()
    {
        TestEnvironment env;
        // The test creates a held directory inside the store path before reading. readSettings
        // then logs one FormLoad error and keeps the default client port of 1000.
        QDir().mkpath(env.storePath() + "/held");
        PelladorServer server(&env.errors);
        server.readSettings();
        QCOMPARE(server.settings().TCPPort, 1000);
        QCOMPARE(serverLogLines(env).filter("FormLoad     Error # ").size(), 1);
    }

    void log_startAndStopLines()
    {
        TestEnvironment env;
        PelladorServer server(&env.errors);
        // The start line carries the major, minor and revision from ProgramVersion.
        server.logStarted();
        server.logStopped();
        QCOMPARE(serverLogLines(env), QStringList({QString("Pellador     Program Started - %1.%2 build %3")
                                                  .arg(ProgramVersion::Major)
                                                  .arg(ProgramVersion::Minor)
                                                  .arg(ProgramVersion::Revision),
                                              "Pellador     Program Stopped"}));
    }

    void shutdown_closesEverythingAndStoresPublicAndLocation()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        ByteBlasterClient client(s.tcpPort);
        QVERIFY(client.waitConnected());
        QTRY_COMPARE(s.server.clients().listener().connectionCount(), 1);
        QVERIFY(s.hostMaster.waitForLink());
        QTcpSocket *link = s.hostMaster.link();
        // Timers are started so that stopServing has a running loop to stop.
        s.server.startTimers();
        // A feed datagram is accepted before stopping, so the empty-queue check follows real
        // input.
        s.server.feed().accept("R0001" + QByteArray(6, '\0') + "/PF" + QByteArray(1107, 'x'));
        // ServerUnderTest leaves Public false; writeSettings must store that value as "False".
        QCOMPARE(s.server.settings().Public, false);

        s.server.stopServing();
        QVERIFY(s.server.queue().isEmpty());
        QVERIFY(!s.server.loop().isRunning());
        QVERIFY(!s.server.feed().isActive());
        QVERIFY(!s.server.commandListener().isListening());
        QVERIFY(!s.server.clients().listener().isListening());
        // The server drops its link pointer; the earlier local pointer is then watched until that
        // socket reaches the unconnected state.
        QCOMPARE(s.server.link(), nullptr);
        QTRY_VERIFY(client.isClosed());
        QTRY_COMPARE(link->state(), QAbstractSocket::UnconnectedState);

        RegistryStore store;
        // The settings are written into a fresh store and read back from it.
        s.server.writeSettings(store);
        QCOMPARE(store.read(ServerKeys::Settings, "Public", ""), "False");
        QCOMPARE(store.read(ServerKeys::Settings, "Location", ""), "Test Server - Springfield, Illinois");
    }

    void shutdownRequest_isGrantedAtOnce()
    {
        TestEnvironment env;
        PelladorServer server(&env.errors);
        QSignalSpy granted(&server, &PelladorServer::shutdownGranted);
        server.requestShutdown();
        // The grant is emitted inside requestShutdown itself, with no event loop run, so the spy
        // already counts one emission.
        QCOMPARE(granted.size(), 1);
    }

    void location_answer_data()
    {
        using StartupMessages::LocationAnswer;
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("location");
        // A real location is stored. The placeholder text asks again and stores nothing. An empty
        // answer or a cancel (an empty optional) ends the program.
        QTest::newRow("a location") << std::optional<QString>("Station 9 - Springfield, Illinois")
                                    << int(LocationAnswer::Stored) << "Station 9 - Springfield, Illinois";
        QTest::newRow("placeholder") << std::optional<QString>("Enter the server location here")
                                     << int(LocationAnswer::AskAgain) << "";
        QTest::newRow("empty") << std::optional<QString>("") << int(LocationAnswer::EndProgram) << "";
        QTest::newRow("cancel") << std::optional<QString>() << int(LocationAnswer::EndProgram) << "";
    }
    void location_answer()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, result);
        QFETCH(QString, location);
        TestEnvironment env;
        // One answer is queued, and each row records exactly one prompt. Even for AskAgain,
        // askLocation asks once per call and leaves any repeat to its caller.
        env.messages.inputAnswers.enqueue(answer);
        QString stored;
        QCOMPARE(int(StartupMessages::askLocation(stored)), result);
        QCOMPARE(stored, location);
        QCOMPARE(env.messages.inputPrompts,
                 QStringList{"Enter the location of this server. The ByteBlaster Server will not operate without "
                             "location information.\r\n\r\nThank You\r\n\r\n"
                             "Example : Quellmark Server #1 - Springfield, Illinois"});
    }
};

// QTEST_GUILESS_MAIN runs these tests without a QApplication, since none of them looks at widgets.
QTEST_GUILESS_MAIN(PelladorServerTest)
#include "tst_pelladorserver.moc"
