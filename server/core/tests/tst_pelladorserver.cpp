#include "ByteBlasterClient.h"
#include "PelladorServer.h"
#include "ProgramVersion.h"
#include "RegistryStore.h"
#include "ServerDeployment.h"
#include "ServerLabels.h"
#include "ServerSettingNames.h"
#include "ServerTestLog.h"
#include "ServerUnderTest.h"
#include "SingleInstance.h"
#include "StartupMessages.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace ServerLabels;
using OperatorMessages::Icon;

Q_DECLARE_METATYPE(std::optional<QString>)

class PelladorServerTest : public QObject
{
    Q_OBJECT

private slots:
    void secondInstance_isRefusedWithMessage()
    {
        TestEnvironment env;
        SingleInstance running(env.programDir(), "Pellador");
        QVERIFY(running.acquired());
        SingleInstance second(env.programDir(), "Pellador");
        QVERIFY(!second.acquired());
        StartupMessages::alreadyRunning();
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, "Pellador");
        QCOMPARE(env.messages.messages.first().text, " The ByteBlaster Server Is Already Running");
        QCOMPARE(env.messages.messages.first().icon, Icon::Critical);
    }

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
            RegistryStore store;
            store.write(ServerKeys::Shared, ServerValue::PacketHost, ingest);
            store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, engine);
        }
        PelladorServer server(&env.errors);
        server.readSettings();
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

    void startup_opensEveryComponentAndShowsLabels()
    {
        TestEnvironment env;
        ServerUnderTest s(env, {{"MaxUsers", "25"}});
        QCOMPARE(s.server.labels().text(lblServerPort), QString::number(s.tcpPort));
        QCOMPARE(s.server.labels().text(lblMaxClients), "25");
        QCOMPARE(s.server.labels().text(lblServerType), "Public");
        QCOMPARE(s.server.labels().text(lblServerAddress), "Checking");
        QCOMPARE(s.server.labels().text(lblStatus), "Listening");
        QVERIFY(s.server.hostMasterWarningVisible());
        QCOMPARE(s.server.lists().servers(), QString(ServerDeployment::BuiltInServers).split('|'));
        QCOMPARE(s.server.lists().servers().size(), 4);
        QVERIFY(s.server.lists().satelliteServers().isEmpty());
        QCOMPARE(s.server.feed().PacketSource(), "S");
        QVERIFY(s.server.feed().isActive());
        QCOMPARE(s.server.feed().localPort(), s.udpPort);
        QVERIFY(s.server.commandListener().isListening());
        QCOMPARE(s.server.commandListener().localPort(), s.commandPort);
        QVERIFY(s.server.clients().listener().isListening());
        QVERIFY(s.hostMaster.waitForLink());
        QTRY_VERIFY(s.server.link()->isConnected());
        QVERIFY(!s.server.loop().isRunning());
        QVERIFY(env.errors.shown.isEmpty());
    }

    void startup_settingsChooseWhatLabelsShow_data()
    {
        QTest::addColumn<StoreValues>("values");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hostMasterWarning");
        QTest::newRow("private, fixed address")
            << StoreValues{{"Public", "False"}, {"UseFixedURL", "True"}, {"FixedURL", "bb.example.org"}} << "Private"
            << "bb.example.org" << true;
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

    void startup_portInUse_isReportedAndLaterStepsSkipped()
    {
        TestEnvironment env;
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::Any, 0));
        ServerUnderTest s(env, {{"TCPPort", QString::number(squatter.serverPort())}, {"ShowErrors", "1"}});
        const QStringList errors = serverLogLines(env).filter("InitSockets  Error # 10048, ");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains("in Pellador.frmMain.InitSockets "));
        QVERIFY(s.server.feed().isActive());
        QVERIFY(s.server.commandListener().isListening());
        QVERIFY(!s.server.clients().listener().isListening());
        QVERIFY(s.server.labels().text(lblServerPort).isEmpty());
        QCOMPARE(s.server.link(), nullptr);
        QCOMPARE(s.server.feed().PacketSource(), "S");
        QVERIFY(env.errors.shown.isEmpty()); // ShowErrors lives in the shared key
    }

    void startup_unreadableStore_isReportedAndDefaultsKept()
    {
        TestEnvironment env;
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
        s.server.startTimers();
        s.server.feed().accept("R0001" + QByteArray(6, '\0') + "/PF" + QByteArray(1107, 'x'));
        QCOMPARE(s.server.settings().Public, false);

        s.server.stopServing();
        QVERIFY(s.server.queue().isEmpty());
        QVERIFY(!s.server.loop().isRunning());
        QVERIFY(!s.server.feed().isActive());
        QVERIFY(!s.server.commandListener().isListening());
        QVERIFY(!s.server.clients().listener().isListening());
        QCOMPARE(s.server.link(), nullptr);
        QTRY_VERIFY(client.isClosed());
        QTRY_COMPARE(link->state(), QAbstractSocket::UnconnectedState);

        RegistryStore store;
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
        QCOMPARE(granted.size(), 1);
    }

    void location_answer_data()
    {
        using StartupMessages::LocationAnswer;
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("location");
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

QTEST_GUILESS_MAIN(PelladorServerTest)
#include "tst_pelladorserver.moc"
