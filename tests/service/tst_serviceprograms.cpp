/*
 * Starts the four built programs as separate processes in headless mode and checks what a service
 * manager and an operator see. That covers command-line answers, exit statuses,
 * notification-socket messages, log lines, standard error and the files left behind. One test runs
 * a whole station, where a product passes from the ingest directory to a serial line and a client.
 * Each test makes a TestEnvironment and writes the store through helpers such as configureServer
 * and configureStation. It starts processes with bareEnvironment and headlessArguments, then polls
 * logs and sockets under timeouts. Ports come from freeTcpPort and freeUdpPort, and stopsCleanly
 * ends processes with SIGTERM and requires status 0.
 */
#include "common/wire/FeedDatagram.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "tests/support/FreePorts.h"
#include "tests/support/ProgramProcess.h"
#include "tests/service/NotifySocket.h"
#include "tests/support/PseudoTerminalPair.h"
#include "common/RegistryKeys.h"
#include "common/RegistryStore.h"
#include "server/core/ServerSettingNames.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include <csignal>
#include <optional>
#include <tuple>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::pellador;

// The four programs started the way a service manager starts them: from the command line,
// with no display at all, and with systemd's notification socket; the ingest programs also
// the way the engine's launcher starts them.
class ServiceProgramsTest : public QObject
{
    Q_OBJECT

private:
    // No display, no platform choice, no program directory or store from the environment:
    // only what the command line says counts.
    static QProcessEnvironment bareEnvironment() { return bareProgramEnvironment(); }

    // Each program gets its own directory under the environment, where its log lands, e.g.
    // "server" gives server/BBLog.txt, and all share the one store file.
    static QStringList headlessArguments(const TestEnvironment &env, const QString &dir)
    {
        return {"--headless", "--program-dir", env.path(dir), "--registry", env.storePath()};
    }

    // A server on free ports, fed by an engine with its feed on; with or without a location.
    static void configureServer(bool located)
    {
        // Each port is free when written, so parallel or earlier runs do not collide; PacketHost
        // True under the engine's key makes the engine a feeder of the server.
        RegistryStore store;
        store.write(ServerKeys::Settings, ServerValue::TCPPort, QString::number(freeTcpPort()));
        store.write(ServerKeys::Settings, ServerValue::UdpPort, QString::number(freeUdpPort()));
        store.write(ServerKeys::Settings, ServerValue::CommandPort, QString::number(freeTcpPort()));
        store.write(ServerKeys::Settings, ServerValue::HostMasterPort, QString::number(freeTcpPort()));
        store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, "True");
        // Without a location the headless server stops with status 1, as
        // pelladorHeadless_withoutLocation shows, so only that test passes false.
        if (located)
            store.write(ServerKeys::Settings, ServerValue::Location, "Service Test - Springfield, Illinois");
    }

    // The server as above, and an engine on the serial device given feeding it.
    static void configureStation(const QString &serialDevice)
    {
        // With a location, so the server keeps running.
        configureServer(true);
        // One UDP port is written both as the engine's UdpPort and as the server's, replacing the
        // one configureServer chose, so the engine's feed lands on the server.
        const QString feedPort = QString::number(freeUdpPort());
        RegistryStore store;
        // COM1 is mapped to the pseudo-terminal end handed to the engine.
        store.write(RegistryKeys::HalvanePorts, "COM1", serialDevice);
        store.write(RegistryKeys::KestrovaSettings, "UdpPort", feedPort);
        store.write(ServerKeys::Settings, ServerValue::UdpPort, feedPort);
    }

    static void startHeadless(QProcess &process, const QString &program, const QStringList &arguments)
    {
        process.setProcessEnvironment(bareEnvironment());
        // Forwarded standard error goes to the test's own, so readAllStandardError returns nothing
        // for these processes; tests that read it start the process themselves instead.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
    }

    static quint16 storedClientPort()
    {
        // Reads back the port configureServer wrote; an absent value converts to 0.
        return quint16(RegistryStore().read(ServerKeys::Settings, ServerValue::TCPPort, {}).toUInt());
    }

    // A client connection the server has taken and kept for a moment.
    static bool servedOn(quint16 port)
    {
        // Connected, not dropped within 500 ms and not closed by the server, so a server that
        // accepts and then closes at once, as when refusing, does not count as serving.
        ByteBlasterClient client(port);
        return client.waitConnected() && !client.socket().waitForDisconnected(500) && !client.isClosed();
    }

    // Ended by SIGTERM with status 0, as systemd stops it.
    static bool stopsCleanly(QProcess &process)
    {
        // terminate() sends SIGTERM on Unix; the process gets 20 seconds, and a crash or nonzero
        // status fails.
        process.terminate();
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The command as an operator's account meets file permissions: root writes anywhere,
    // so a privileged run gives up the capabilities that let it.
    static QStringList withoutPrivilege(const QStringList &command)
    {
        // A non-root run is unchanged. For root, setpriv removes the capabilities that bypass file
        // permission checks from the bounding set, so the program meets the same permission checks
        // as an unprivileged account.
        if (::geteuid() != 0)
            return command;
        return QStringList{"setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner", "--"} + command;
    }

    static void startUnprivileged(QProcess &process, const QStringList &command)
    {
        QStringList arguments = withoutPrivilege(command);
        process.setProcessEnvironment(bareEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The first entry, setpriv or the program itself, is the executable, and the rest are its
        // arguments.
        process.start(arguments.takeFirst(), arguments);
    }

    struct ServiceProgram
    {
        QString path;
        QString name;
        QString log;
        // Drives the extra command-line rows, which accept one QmStart from ingest programs and
        // refuse it elsewhere.
        bool ingest; // an ingest program: the engine's launcher starts it with "QmStart"
    };

    static QList<ServiceProgram> allPrograms()
    {
        // The names become row tags and the log names are file names inside each program
        // directory.
        return {{KESTROVA_PROGRAM, "Kestrova", "KvLog.txt", false},
                {PELLADOR_PROGRAM, "Pellador", "BBLog.txt", false},
                {DRUMLAKE_PROGRAM, "Drumlake", "DlLog.txt", true},
                {ZINTAR_PROGRAM, "Zintar", "ZtLog.txt", true}};
    }

    // One row per program, tagged with its name, for tests that check what all four programs have
    // in common.
    static void addAllPrograms()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("log");
        for (const ServiceProgram &program : allPrograms())
            QTest::newRow(qPrintable(program.name)) << program.path << program.log;
    }

    // The ingest programs with nothing to receive from: Drumlake on a serial device that is
    // not there, never the machine's own; Zintar, which does not run without its servers and
    // its identity, on a server that is not there. Both keep trying while a test looks at what
    // is common to all four programs.
    static void configureIngest(const TestEnvironment &env)
    {
        RegistryStore store;
        store.write(RegistryKeys::HalvanePorts, "COM9", env.path("no-such-device"));
        // ComPort "9" points Drumlake at COM9, which the line above maps to a path that does not
        // exist.
        store.write(RegistryKeys::DrumlakeSettings, "ComPort", "9");
        // Port 1 on the loopback address, where no server listens.
        store.write(RegistryKeys::ZintarSettings, "Servers", "127.0.0.1:1");
        store.write(RegistryKeys::ZintarSettings, "Email", "relay@station.example");
    }

    // As systemd starts a unit with its notification socket and a watchdog: a ping is due
    // every 200 ms.
    static QProcessEnvironment watchedEnvironment(const NotifySocket &notify)
    {
        QProcessEnvironment environment = bareEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(notify.path()));
        // 400000 µs is 400 ms.
        environment.insert("WATCHDOG_USEC", "400000");
        return environment;
    }

    // Runs for the whole period, polling every 20 ms with the event loop running, and returns
    // every message received in that time, in arrival order.
    static QByteArrayList collect(NotifySocket &socket, int milliseconds)
    {
        QByteArrayList messages;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QTest::qWait(20);
            messages += socket.take();
        }
        return messages;
    }

private slots:
    // Every program gets rows for help, -h, version, an unknown option and a missing value.
    // Answers go to standard output with status 0; usage errors go to standard error with status
    // 2. Programs other than the ingest ones refuse QmStart. The ingest ones accept a single
    // QmStart, name it in their help, and refuse any other argument or a second QmStart.
    void commandLine_answersAndRefuses_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onStandardOutput");
        QTest::addColumn<QString>("expected");
        for (const ServiceProgram &program : allPrograms()) {
            const QByteArray tag = program.name.toLatin1();
            const QString path = program.path;
            // The tag is formatted with the program name, e.g. "Kestrova --help".
            QTest::addRow("%s --help", tag.constData())
                << path << QStringList{"--help"} << 0 << true << "--program-dir DIR";
            QTest::addRow("%s -h", tag.constData()) << path << QStringList{"-h"} << 0 << true << "--headless";
            // Version output names the program followed by the build's PROGRAM_VERSION, e.g.
            // "Zintar " + version.
            QTest::addRow("%s --version", tag.constData())
                << path << QStringList{"--version"} << 0 << true << program.name + " " + PROGRAM_VERSION;
            QTest::addRow("%s unknown option", tag.constData())
                << path << QStringList{"--bogus"} << 2 << false << "Unknown option 'bogus'";
            QTest::addRow("%s missing value", tag.constData())
                << path << QStringList{"--registry"} << 2 << false << "Missing value after '--registry'";
            if (!program.ingest) {
                QTest::addRow("%s stray argument", tag.constData())
                    << path << QStringList{"QmStart"} << 2 << false << "unexpected argument 'QmStart'";
                continue;
            }
            QTest::addRow("%s --help names the launcher's argument", tag.constData())
                << path << QStringList{"--help"} << 0 << true << "QmStart";
            QTest::addRow("%s another argument", tag.constData())
                << path << QStringList{"Start"} << 2 << false << "unexpected argument 'Start'";
            QTest::addRow("%s QmStart twice", tag.constData())
                << path << QStringList{"QmStart", "QmStart"} << 2 << false << "unexpected argument";
        }
    }
    void commandLine_answersAndRefuses()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, onStandardOutput);
        QFETCH(QString, expected);
        QProcess process;
        process.setProcessEnvironment(bareEnvironment());
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        // Both channels are captured here, since no forwarding is set, and only the one the row
        // names is searched.
        const QString said = QString::fromLocal8Bit(onStandardOutput ? process.readAllStandardOutput()
                                                                     : process.readAllStandardError());
        QVERIFY2(said.contains(expected), qPrintable(said));
    }

    // The headless server started without a Location refuses to run, naming the missing value and
    // its key once on standard error and once in its log.
    void pelladorHeadless_withoutLocation_endsWithStatusOneNamingTheValue()
    {
        TestEnvironment env;
        configureServer(false);
        QProcess process;
        process.setProcessEnvironment(bareEnvironment());
        process.start(PELLADOR_PROGRAM, headlessArguments(env, "server"));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        // A raw string keeps the key path's backslashes literal.
        const QString naming = R"(Set the value "Location" under "Software\Quellmark\Pellador\Settings")";
        QVERIFY2(said.contains(naming), qPrintable(said));
        // One line on standard error, and the same in the activity log.
        QCOMPARE(said.count("Location"), 1);
        QVERIFY(env.readBytes("server/BBLog.txt").contains(naming.toUtf8()));
    }

    // A second server on the same store, and so the same feed port, exits with status 0 and a
    // refusal on standard error. It leaves no log in its own directory, and the first server keeps
    // serving.
    void pelladorSecondServer_onTheSameFeedPort_isRefused()
    {
        TestEnvironment env;
        configureServer(true);
        QProcess first;
        startHeadless(first, PELLADOR_PROGRAM, headlessArguments(env, "first"));
        // The first server must be fully started before the second tries to start.
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("first/BBLog.txt").contains("Program Started"), 30000);
        // Another program directory, the same store and so the same feed port.
        QProcess second;
        second.setProcessEnvironment(bareEnvironment());
        second.start(PELLADOR_PROGRAM, headlessArguments(env, "second"));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(said.contains(" The ByteBlaster Server Is Already Running"), said.constData());
        // No log file at all, so the refusal comes before the second server opens its log.
        QVERIFY(!QFile::exists(env.path("second/BBLog.txt")));
        QVERIFY(servedOn(storedClientPort()));
        QVERIFY(stopsCleanly(first));
    }

    // A program directory without write permission ends the server with status 1 and the lock
    // file's reason, not a claim that another server is running.
    void pelladorUnwritableProgramDirectory_endsWithItsReason()
    {
        TestEnvironment env;
        configureServer(true);
        const QString dir = env.path("readonly");
        QVERIFY(QDir().mkpath(dir));
        // Read and search permission only, so no file can be created inside.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        QStringList command = withoutPrivilege({PELLADOR_PROGRAM});
        QProcess process;
        process.setProcessEnvironment(bareEnvironment());
        // The headless arguments follow the whole command, after setpriv's own arguments when it
        // is used.
        process.start(command.takeFirst(), command + headlessArguments(env, "readonly"));
        QVERIFY(process.waitForFinished(30000));
        // Write permission is given back before any check can return early, so the directory stays
        // removable whatever the outcome.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        // The message names the lock file's full path and the system's reason text.
        QVERIFY2(said.contains("Cannot create the lock file " + dir + "/Pellador.lock: Permission denied"),
                 qPrintable(said));
        QVERIFY2(!said.contains("Already Running"), qPrintable(said));
    }

    // Without the client listener the server serves nobody: systemd hears it is ready only
    // once the port opens at a later check, and the status says which port is missing.
    void pelladorSystemd_clientPortTaken_readyOnceItOpens()
    {
        TestEnvironment env;
        configureServer(true);
        const quint16 clientPort = storedClientPort();
        // Held in a unique_ptr so the test can release the port halfway through with reset().
        auto squatter = std::make_unique<QTcpServer>();
        QVERIFY(squatter->listen(QHostAddress::Any, clientPort));
        NotifySocket notify(env.path("notify.sock"));
        QVERIFY(notify.bound());
        QProcessEnvironment environment = bareEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(notify.path()));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(PELLADOR_PROGRAM, headlessArguments(env, "run"));
        QVERIFY(process.waitForStarted(10000));
        QByteArrayList messages;
        // The comma expression gathers notify messages on every poll and then tests the log, so
        // nothing sent during the wait is lost.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), env.readBytes("run/BBLog.txt").contains("Program Started")),
                                 30000);
        // A further 1.5 seconds show READY=1 is not merely late.
        messages += collect(notify, 1500);
        QVERIFY2(!messages.contains("READY=1"), messages.join(' ').constData());
        QVERIFY(env.readBytes("run/BBLog.txt").contains("Cannot open the client port " + QByteArray::number(clientPort)
                                                        + " (TCPPort)"));
        // The status message must end with the missing port, e.g. "not open: client port 40123".
        const QByteArray missing = "not open: client port " + QByteArray::number(clientPort);
        QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                             [&](const QByteArray &message) {
                                 return message.startsWith("STATUS=") && message.endsWith(missing);
                             }),
                 messages.join(' ').constData());

        // Closing the squatter frees the port; the server's later check then opens it, and READY=1
        // must follow within 15 seconds.
        squatter.reset();
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("READY=1")), 15000);
        QVERIFY(servedOn(clientPort));
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("run/BBLog.txt").contains(
                                     "The client port " + QByteArray::number(clientPort) + " (TCPPort) is open"),
                                 5000);
        QVERIFY(stopsCleanly(process));
    }

    // Under a low descriptor limit the server turns connections away before it runs out,
    // runs on, and takes connections again once clients have gone.
    void pelladorLowDescriptorLimit_refusesConnectionsAndRunsOn()
    {
        TestEnvironment env;
        configureServer(true);
        // MaxUsers 500 is above the 250 clients opened below.
        RegistryStore().write(ServerKeys::Settings, "MaxUsers", "500");
        RegistryStore().write(ServerKeys::Settings, "MaxUsersPerAddress", "0");
        const quint16 clientPort = storedClientPort();
        QProcess server;
        server.setProcessEnvironment(bareEnvironment());
        // The shell lowers its descriptor limit to 200 and then execs the server. $0 is the
        // program and "$@" its arguments, so the limit applies to the server itself and
        // terminate() reaches the server, not a shell.
        server.start("/bin/sh", QStringList{"-c", "ulimit -n 200 && exec \"$0\" \"$@\"", PELLADOR_PROGRAM}
                                    + headlessArguments(env, "limited"));
        QTRY_VERIFY_WITH_TIMEOUT(servedOn(clientPort), 30000);

        // Every connection gets an answer: taken, or closed at once.
        std::vector<std::unique_ptr<ByteBlasterClient>> clients;
        // 250 connections against a limit of 200 descriptors; each waits until it leaves
        // ConnectingState, so every connection has been answered before the next.
        for (int n = 0; n < 250; ++n) {
            clients.push_back(std::make_unique<ByteBlasterClient>(clientPort));
            const QTcpSocket &socket = clients.back()->socket();
            QVERIFY2(QTest::qWaitFor([&socket] { return socket.state() != QAbstractSocket::ConnectingState; }, 5000),
                     qPrintable(QString("connection %1").arg(n)));
        }
        const auto closed = [&clients] {
            return std::count_if(clients.cbegin(), clients.cend(),
                                 [](const std::unique_ptr<ByteBlasterClient> &client) { return client->isClosed(); });
        };
        // With at most 200 descriptors, at least 50 of 250 connections cannot be held, so at least
        // 50 must be closed; fewer than 200 closed shows the server still took most.
        QTRY_VERIFY_WITH_TIMEOUT(closed() >= 50, 20000);
        QVERIFY(closed() < 200);
        QCOMPARE(server.state(), QProcess::Running);

        // Destroying the clients closes their sockets and frees the server's descriptors, after
        // which new connections must be taken again.
        clients.clear();
        QTRY_VERIFY_WITH_TIMEOUT(servedOn(clientPort), 20000);
        const QByteArray log = env.readBytes("limited/BBLog.txt");
        QVERIFY(log.contains("Too Few File Descriptors Left - New Connections Refused"));
        QVERIFY(log.contains("File Descriptors Free Again - New Connections Taken"));
        QVERIFY(stopsCleanly(server));
        const QByteArray said = server.readAllStandardError();
        // The server must not have given up: no "Cannot continue" on standard error.
        QVERIFY2(!said.contains("Cannot continue"), said.constData());
    }

    // A start that fails ends every program with status 1, so that a service manager sees it.
    void failedStart_endsWithStatusOne_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("cause");
        QTest::newRow("Kestrova, store unreadable") << QString(KESTROVA_PROGRAM) << "unreadable store";
        QTest::newRow("Pellador, two programs feed it") << QString(PELLADOR_PROGRAM) << "two feeders";
        QTest::newRow("Drumlake, store unreadable") << QString(DRUMLAKE_PROGRAM) << "unreadable store";
        QTest::newRow("Zintar, store unreadable") << QString(ZINTAR_PROGRAM) << "unreadable store";
    }
    void failedStart_endsWithStatusOne()
    {
        QFETCH(QString, program);
        QFETCH(QString, cause);
        TestEnvironment env;
        // A shared PacketHost of True makes both ingest programs feeders, which the server refuses
        // at start.
        if (cause == "two feeders") {
            configureServer(true);
            RegistryStore().write(RegistryKeys::HalvaneShared, "PacketHost", "True");
        } else {
            // A directory at the store's path, so the store cannot be read as a file.
            QVERIFY(QDir().mkdir(env.storePath()));
        }
        QProcess process;
        startHeadless(process, program, headlessArguments(env, "program"));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    }

    // A missing serial device is logged but does not stop the engine; it keeps running, stops with
    // status 0, and the same line also reaches standard error.
    void kestrovaHeadless_missingSerialDevice_saysSoAndKeepsRunning()
    {
        TestEnvironment env;
        RegistryStore().write(RegistryKeys::HalvanePorts, "COM1", env.path("no-such-device"));
        QProcess engine;
        engine.setProcessEnvironment(bareEnvironment());
        engine.start(KESTROVA_PROGRAM, headlessArguments(env, "engine"));
        const QByteArray line = "Unable to open Com Port # 1.";
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("engine/KvLog.txt").contains(line), 30000);
        QVERIFY(engine.state() == QProcess::Running);
        engine.terminate();
        QVERIFY(engine.waitForFinished(20000));
        QCOMPARE(engine.exitCode(), 0);
        QVERIFY(engine.readAllStandardError().contains(line));
    }

    // The whole station without a display: a product dropped into the ingest directory
    // reaches the serial line and a ByteBlaster client.
    void headlessStation_productReachesTheLineAndAClient()
    {
        TestEnvironment env;
        // The engine end goes to Kestrova; the far end is read by capture, which collects what the
        // engine sends down the line.
        PseudoTerminalPair line(env.programDir());
        FarEndReader capture(line.farEnd);
        configureStation(line.engineEnd);
        // Every product at priority 5.
        env.writeBytes("engine/KvList4.txt", "*\r\n");
        // The ingest directory the engine takes products from.
        QVERIFY(QDir().mkpath(env.path("engine/QmData/RxFiles")));
        QProcess server;
        QProcess engine;
        startHeadless(server, PELLADOR_PROGRAM, headlessArguments(env, "server"));
        startHeadless(engine, KESTROVA_PROGRAM, headlessArguments(env, "engine"));
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("server/BBLog.txt").contains("Program Started")
                                     && env.readBytes("engine/KvLog.txt").contains("Program Started"),
                                 30000);
        // The same stored port as storedClientPort() returns.
        const auto clientPort = quint16(RegistryStore().read(ServerKeys::Settings, ServerValue::TCPPort, {}).toUInt());
        // The listener opens once the server has read its settings and checked its location.
        std::unique_ptr<ByteBlasterClient> client;
        // Each poll builds a fresh client, replacing the previous one, until one connects.
        QTRY_VERIFY_WITH_TIMEOUT((client = std::make_unique<ByteBlasterClient>(clientPort), client->waitConnected()),
                                 20000);

        // Written elsewhere and renamed in, which on one file system is atomic, so the engine
        // never sees a partly written product.
        env.writeBytes("drop/SVCTEST.TXT", QByteArray(1000, 'w'));
        QVERIFY(QDir().rename(env.path("drop/SVCTEST.TXT"), env.path("engine/QmData/RxFiles/SVCTEST.TXT")));

        // The product's header must reach the serial line first and then the decoded stream of a
        // ByteBlaster client.
        QTRY_VERIFY_WITH_TIMEOUT(capture.received.contains("/PFSVCTEST.TXT /PN 1 "), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(client->decoded().contains("/PFSVCTEST.TXT /PN 1 "), 30000);
        // The engine stops before the server, and both must exit with status 0.
        for (QProcess *program : {&engine, &server}) {
            program->terminate();
            QVERIFY(program->waitForFinished(20000));
            QCOMPARE(program->exitCode(), 0);
        }
    }

    // A hang-up is the daemons' "reopen your log": the program runs on, and after an outside
    // rotation its next lines start a new file at the same path.
    void hangUp_runsOnAndLogsIntoANewFileAfterRotation_data() { addAllPrograms(); }
    // The log is renamed away before SIGHUP. The hang-up line then lands in a new file at the old
    // path, which the program also ends with its stop line. The rotated file keeps the start but
    // no hang-up line.
    void hangUp_runsOnAndLogsIntoANewFileAfterRotation()
    {
        QFETCH(QString, program);
        QFETCH(QString, log);
        TestEnvironment env;
        configureServer(true);
        configureIngest(env);
        QProcess process;
        startHeadless(process, program, headlessArguments(env, "run"));
        const QString logPath = env.path("run/" + log);
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("run/" + log).contains("Program Started"), 30000);
        // Renaming leaves the program writing to the renamed file until it reopens its log.
        QVERIFY(QFile::rename(logPath, logPath + ".1"));

        ::kill(pid_t(process.processId()), SIGHUP);
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("run/" + log).contains("Hang-up signal received - log file reopened"),
                                 10000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(stopsCleanly(process));
        // readLines gives the new file's lines; the last must be the stop.
        QVERIFY(env.readLines("run/" + log).last().endsWith("Program Stopped"));
        const QByteArray rotated = env.readBytes("run/" + log + ".1");
        QVERIFY(rotated.contains("Program Started"));
        QVERIFY(!rotated.contains("Hang-up"));
    }

    // A service's store lies in a read-only /etc: it is read, never rewritten, and the stop
    // reports no error; what the stop keeps goes to the state file in the program directory.
    void readOnlyStore_isReadAndNeverRewritten_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("stateFile");
        // Headless, neither program has a window, so neither keeps a placement; the server keeps
        // the Public value it ran with.
        QTest::addColumn<QByteArray>("keptValue");
        // QByteArray::contains of an empty array is always true, so for Kestrova only the absence
        // of Screen keys is checked.
        QTest::newRow("Kestrova") << QString(KESTROVA_PROGRAM) << "KvLog.txt" << "KvState.ini" << QByteArray();
        QTest::newRow("Pellador") << QString(PELLADOR_PROGRAM) << "BBLog.txt" << "BBState.ini"
                                  << QByteArray("Settings\\Public=True");
    }
    void readOnlyStore_isReadAndNeverRewritten()
    {
        QFETCH(QString, program);
        QFETCH(QString, log);
        QFETCH(QString, stateFile);
        TestEnvironment env;
        configureServer(true);
        // The extra comment line would be lost by any rewrite of the store, so the byte comparison
        // below also catches a rewrite with the same values.
        const QByteArray store = "; kept by the operator\n" + env.readBytes("registry.ini");
        QVERIFY(QDir().mkpath(env.path("etc")));
        env.writeBytes("etc/registry.ini", store);
        // File and directory are made read-only, and startUnprivileged keeps root from writing
        // past them.
        QFile::setPermissions(env.path("etc/registry.ini"), QFile::ReadOwner | QFile::ReadOther);
        QFile::setPermissions(env.path("etc"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QVERIFY(QDir().mkpath(env.path("run")));
        QProcess process;
        startUnprivileged(process, QStringList{program, "--headless", "--program-dir", env.path("run"), "--registry",
                                               env.path("etc/registry.ini")});
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("run/" + log).contains("Program Started"), 30000);
        const bool stopped = stopsCleanly(process);
        // Write permission is given back before the result is checked, which is why the stop's
        // result is kept in stopped first.
        QFile::setPermissions(env.path("etc"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(stopped);
        QCOMPARE(env.readBytes("etc/registry.ini"), store);
        const QByteArray logged = env.readBytes("run/" + log);
        QVERIFY2(!logged.contains("cannot be written"), logged.constData());
        QVERIFY(logged.trimmed().endsWith("Program Stopped"));
        QFETCH(QByteArray, keptValue);
        const QByteArray kept = env.readBytes("run/" + stateFile);
        QVERIFY2(kept.contains(keptValue), kept.constData());
        // No value under a Screen key may be kept, since no window ran.
        QVERIFY2(!kept.contains("\\Screen\\"), kept.constData());
    }

    // Standard error is the journal's: a station transmitting for a while, the server
    // serving a client, leaves nothing there while all goes well.
    void headlessStation_sending_writesNothingButItsOwnMessagesToStandardError()
    {
        TestEnvironment env;
        PseudoTerminalPair line(env.programDir());
        FarEndReader capture(line.farEnd);
        configureStation(line.engineEnd);
        // The runtime directory the units give the programs.
        QVERIFY(QDir().mkpath(env.path("runtime")));
        // Owner-only access, the mode Qt expects of a runtime directory before it uses it without
        // a warning.
        QVERIFY(QFile::setPermissions(env.path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = bareEnvironment();
        environment.insert("XDG_RUNTIME_DIR", env.path("runtime"));
        QProcess server;
        QProcess engine;
        // Both processes get the same environment with the runtime directory and no forwarding, so
        // their standard error is captured for the check at the end.
        for (const auto &[process, program, dir] : {std::tuple{&server, QString(PELLADOR_PROGRAM), QString("server")},
                                                    std::tuple{&engine, QString(KESTROVA_PROGRAM), QString("engine")}}) {
            process->setProcessEnvironment(environment);
            process->start(program, headlessArguments(env, dir));
        }
        std::unique_ptr<ByteBlasterClient> client;
        QTRY_VERIFY_WITH_TIMEOUT(
            (client = std::make_unique<ByteBlasterClient>(storedClientPort()), client->waitConnected()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("engine/KvLog.txt").contains("Program Started"), 30000);
        // A 50 KiB product, large enough to keep the station transmitting for a while.
        env.writeBytes("drop/SENDING.TXT", QByteArray(50 * 1024, 's'));
        QVERIFY(QDir().rename(env.path("drop/SENDING.TXT"), env.path("engine/QmData/RxFiles/SENDING.TXT")));

        QTRY_VERIFY_WITH_TIMEOUT(capture.received.contains("/PFSENDING.TXT /PN 50 "), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(client->decoded().contains("/PFSENDING.TXT /PN 50 "), 30000);

        for (QProcess *program : {&engine, &server}) {
            QVERIFY(stopsCleanly(*program));
            // Standard error must be entirely empty, not just free of errors.
            QCOMPARE(QString::fromLocal8Bit(program->readAllStandardError()), QString());
        }
    }

    // The ingest programs ping on their one-second heartbeat: their systemd messages are
    // looked at by ingestHeadless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped.
    void systemd_readyWatchdogAndStatus_stopWhenTheLoopStops_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("log");
        QTest::newRow("Kestrova") << QString(KESTROVA_PROGRAM) << "KvLog.txt";
        QTest::newRow("Pellador") << QString(PELLADOR_PROGRAM) << "BBLog.txt";
    }
    // READY=1 must come after the log's start line, and watchdog pings and a status message must
    // follow. A stopped process must send nothing, and pings must resume once it continues. The
    // stop must send STOPPING=1, exit with status 0 and end the log.
    void systemd_readyWatchdogAndStatus_stopWhenTheLoopStops()
    {
        QFETCH(QString, program);
        QFETCH(QString, log);
        TestEnvironment env;
        configureServer(true);
        NotifySocket notify(env.path("notify.sock"));
        QVERIFY(notify.bound());
        QProcess process;
        process.setProcessEnvironment(watchedEnvironment(notify));
        process.start(program, headlessArguments(env, "run"));
        QVERIFY(process.waitForStarted(10000));

        QByteArrayList messages;
        // Messages accumulate across polls until READY=1 arrives.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("READY=1")), 30000);
        QVERIFY(env.readBytes("run/" + log).contains("Program Started"));
        messages = collect(notify, 2000);
        // Two seconds at one ping per 200 ms gives about ten; at least five leaves slack for a
        // loaded machine.
        QVERIFY2(messages.count("WATCHDOG=1") >= 5, messages.join(' ').constData());
        QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                             [](const QByteArray &message) { return message.startsWith("STATUS="); }),
                 messages.join(' ').constData());

        // A stopped event loop sends nothing, so systemd's watchdog would restart it.
        ::kill(pid_t(process.processId()), SIGSTOP);
        // Drains what was sent before the stop, so the next second holds only what a frozen
        // process sends.
        notify.take();
        QVERIFY(!collect(notify, 1000).contains("WATCHDOG=1"));
        ::kill(pid_t(process.processId()), SIGCONT);
        // After SIGCONT, pings must resume within three seconds.
        messages = collect(notify, 3000);
        QVERIFY2(messages.contains("WATCHDOG=1"), messages.join(' ').constData());

        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        // STOPPING=1 must have been sent during the stop.
        QVERIFY(notify.take().contains("STOPPING=1"));
        QVERIFY(env.readLines("run/" + log).last().endsWith("Program Stopped"));
    }

    // An ingest program as its unit or the engine's launcher starts it, headless: systemd hears
    // it is ready and what it receives, a second one on the same directory is refused, and the
    // stop ends the server's feed and the log with two lines in all.
    void ingestHeadless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("launcher");
        QTest::newRow("Drumlake by the service manager") << "Drumlake" << QStringList{};
        QTest::newRow("Drumlake by the launcher") << "Drumlake" << QStringList{"QmStart"};
        QTest::newRow("Zintar by the launcher") << "Zintar" << QStringList{"QmStart"};
    }
    void ingestHeadless_isReadyForSystemd_aloneInItsDirectory_andEndsTheFeedWhenStopped()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, launcher);
        const bool serial = name == "Drumlake";
        const QList<ServiceProgram> programs = allPrograms();
        // Every row names one of the four programs, so the search always finds one.
        const ServiceProgram program = *std::find_if(programs.cbegin(), programs.cend(),
                                                     [&name](const ServiceProgram &each) { return each.name == name; });
        const QString key = serial ? RegistryKeys::DrumlakeSettings : RegistryKeys::ZintarSettings;
        TestEnvironment env;
        // Drumlake reads a serial line's far end; Zintar logs on to a stand-in upstream.
        std::optional<PseudoTerminalPair> line;
        std::optional<ingest::StandInUpstream> upstream;
        // This socket stands in for the server's feed port; port 0 lets the system choose, and the
        // chosen port is written as the program's UdpPort.
        QUdpSocket server;
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        {
            RegistryStore store;
            if (serial) {
                line.emplace(env.programDir());
                store.write(RegistryKeys::HalvanePorts, "COM1", line->farEnd);
            } else {
                upstream.emplace();
                store.write(key, "Servers", upstream->entry());
                store.write(key, "Email", "relay@station.example");
            }
            store.write(key, "PacketHost", "True");
            store.write(key, "UdpAddress", "127.0.0.1");
            store.write(key, "UdpPort", QString::number(server.localPort()));
        }
        NotifySocket notify(env.path("notify.sock"));
        QVERIFY(notify.bound());
        QProcess process;
        process.setProcessEnvironment(watchedEnvironment(notify));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program.path, headlessArguments(env, "ingest") + launcher);
        QByteArrayList messages;
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("READY=1")), 15000);
        // A watchdog ping must follow the ready message within five seconds.
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(), messages.contains("WATCHDOG=1")), 5000);
        if (upstream) {
            QVERIFY(upstream->waitForLink());
            // Zintar is sent one byte once its link to the upstream is up.
            upstream->send("\x01");
        }
        // 1200 baud is Drumlake's rate when none is stored, as tst_sharedsettings shows.
        const QByteArray receiving = serial ? "Receiving on " + line->farEnd.toUtf8() + " at 1200 baud: "
                                            : "Receiving from " + upstream->entry().toUtf8() + ": ";
        QTRY_VERIFY_WITH_TIMEOUT((messages += notify.take(),
                                  messages.contains("STATUS=" + receiving
                                                    + "0 products written, 0 damaged packets, loss 0%")),
                                 5000);

        // One program per program directory: a second start ends at once.
        QProcess second;
        second.setProcessEnvironment(bareEnvironment());
        // Same directory, no launcher argument and no notify socket; it must exit at once with
        // status 0 and a refusal naming the program.
        second.start(program.path, headlessArguments(env, "ingest"));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains(name.toUtf8() + " Is Already Running"), "no refusal");

        QVERIFY(stopsCleanly(process));
        // The stop sends one end-of-feed datagram to the feed port.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingDatagrams(), 5000);
        QCOMPARE(server.receiveDatagram().data(), FeedDatagram::endOfFeed());
        // Only this program's own messages in its log are counted: exactly a start line and a stop
        // line.
        const QStringList log = env.logMessages("ingest/" + program.log, name);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.constFirst().startsWith("Program Started - "));
        QCOMPARE(log.constLast(), "Program Stopped");
    }

    // Zintar without Servers exits with status 1 and prints exactly one line starting with
    // "Zintar", which names the value, its key and the store's path.
    void zintarHeadless_withoutServers_endsWithStatusOne_andOneLineNamingTheValueAndTheStore()
    {
        TestEnvironment env;
        RegistryStore().write(RegistryKeys::ZintarSettings, "Email", "relay@station.example");
        QProcess process;
        process.setProcessEnvironment(bareEnvironment());
        process.start(ZINTAR_PROGRAM, headlessArguments(env, "zintar"));
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 1);
        // Both channels are joined, and only lines starting with "Zintar" count, so other output
        // cannot make up the single line.
        const QByteArray printed = process.readAllStandardOutput() + process.readAllStandardError();
        QByteArrayList lines;
        for (const QByteArray &line : printed.trimmed().split('\n')) {
            if (line.startsWith("Zintar"))
                lines.append(line);
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().contains("\"Servers\" under \"Software\\Quellmark\\Zintar\\Settings\" in the "
                                             "settings store " + env.storePath().toUtf8()),
                 printed.constData());
    }
};

// A main without a GUI application object: the programs under test run as separate processes.
QTEST_GUILESS_MAIN(ServiceProgramsTest)
#include "tst_serviceprograms.moc"
