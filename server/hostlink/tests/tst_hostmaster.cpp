#include "common/PrintableText.h"
#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "common/wire/InvertBytes.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/hostlink/HostLinkState.h"
#include "server/testsupport/ByteBlasterClient.h"
#include "server/testsupport/FeedPackets.h"
#include "server/testsupport/ServerTestLog.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/FreePorts.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

namespace {

QString hostLine(const QString &message)
{
    // Builds the whole log line the server writes under the "Host" source, so tests can compare
    // complete lines instead of substrings.
    return serverLogLine(QStringLiteral("Host"), message);
}

// The feed has just delivered: the next tick at a quarter minute reports.
void reportAt(ServerUnderTest &s, const QTime &time)
{
    // The 'R' datagram is what makes the feed count as delivering; without it the tick below sends
    // no report and opens no link, as silentFeed_noReportsAndNoReconnection shows.
    s.server.feed().accept(feedDatagram('R', 0, 1));
    s.tickAt(time);
}

// Everything the server has sent the host master since the last clear, which it clears:
// "ShowActivity" goes out on the link behind it, so once that has arrived nothing sent
// before is still on its way.
QByteArray takeAllReceived(ServerUnderTest &s)
{
    const QByteArray marker = QByteArrayLiteral("ShowActivity");
    // The marker is sent through the server's own session, so it joins the same stream after
    // anything the server queued earlier.
    s.server.hostMaster().showActivity();
    // Gives up after 5 s and returns a text no test expects, so a lost marker fails the caller's
    // comparison instead of yielding partial data.
    if (!QTest::qWaitFor([&] { return s.hostMaster.received().endsWith(marker); }, 5000))
        return QByteArrayLiteral("(the link lost the marker)");
    QByteArray received = s.hostMaster.received();
    // Removes the marker itself, so an empty result means the server sent nothing else since the
    // last clear.
    received.chop(marker.size());
    // Clearing here lets the next call start from an empty buffer.
    s.hostMaster.clearReceived();
    return received;
}

// Only a status report connects the link, and it starts the attempt before it returns.
bool isLinkIdle(ServerUnderTest &s)
{
    // Idle means no attempt is in progress and none succeeded; because a report starts its attempt
    // before returning, checking straight after ticks cannot miss one.
    return !s.server.link()->isConnecting() && !s.server.link()->isConnected();
}

} // namespace

class HostMasterTest : public QObject
{
    Q_OBJECT

private slots:
    void connection_logsAsksAddressAndHidesWarning_data()
    {
        QTest::addColumn<QString>("require");
        QTest::addColumn<bool>("warningWhileDown");
        // The setting is passed as its text, "True" or "False"; while the link is down the warning
        // shows only when a host master is required.
        QTest::newRow("host master required") << "True" << true;
        QTest::newRow("host master not required") << "False" << false;
    }
    void connection_logsAsksAddressAndHidesWarning()
    {
        QFETCH(QString, require);
        QFETCH(bool, warningWhileDown);
        TestEnvironment env;
        ServerUnderTest s(env, {{"RequireHostMaster", require}});
        // Created after startup, so it records the Online change and then the Offline one, giving
        // the count of 2 checked below.
        QSignalSpy states(&s.server.hostMaster(), &HostMasterSession::stateChanged);
        // Before the link comes up, the warning follows the setting alone.
        QCOMPARE(s.server.hostMasterWarningVisible(), warningWhileDown);
        QVERIFY(s.waitForHostMaster());
        QCOMPARE(s.server.hostMaster().state(), HostLinkState::Online);
        QVERIFY(!s.server.hostMasterWarningVisible());
        QVERIFY(serverLogLines(env).contains(hostLine("Connected to Host Master.")));

        s.hostMaster.closeLink();
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        QCOMPARE(s.server.hostMasterWarningVisible(), warningWhileDown);
        QCOMPARE(serverLogLines(env).filter("Host ").last(), hostLine("Host Master disconnected."));
        QCOMPARE(states.size(), 2);
        // Nothing but the next status report brings the link back.
        QVERIFY(isLinkIdle(s));
        // Still one link taken proves the disconnect did not start a reconnect on its own.
        QCOMPARE(s.hostMaster.linksTaken(), 1);
        // 10:00:15 is on a quarter minute, so with the feed just delivering this tick reports and
        // opens the link.
        reportAt(s, QTime(10, 0, 15));
        QVERIFY(s.hostMaster.waitForLink(2));
        // On a fresh link the server asks for its address with "WhatsMyIP?".
        QVERIFY(s.hostMaster.waitForReceived("WhatsMyIP?"));
    }

    void contactFailure_logLine_data()
    {
        QTest::addColumn<QString>("require");
        QTest::addColumn<QString>("line");
        // The same refusal is logged differently by the setting: the required form names the error
        // number, the other gives the TCP/IP error text.
        QTest::newRow("host master required") << "True" << "Cannot Contact Host Master - 10061";
        QTest::newRow("host master not required") << "False" << "TCP/IP Error 10061:Connection refused";
    }
    void contactFailure_logLine()
    {
        QFETCH(QString, require);
        QFETCH(QString, line);
        TestEnvironment env;
        // A free port could be taken by another test's listener before the link tries it.
        const RefusingTcpPort hostMasterPort;
        ServerUnderTest s(env, {{"RequireHostMaster", require}, {"HostMasterPort", QString::number(hostMasterPort.port())}});
        // Exactly one Host line appears: the failed contact, and no connect or disconnect line.
        QTRY_COMPARE(serverLogLines(env).filter("Host "), QStringList{hostLine(line)});
        QCOMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        // The failure is only logged; no error is shown to the user.
        QVERIFY(env.errors.shown.isEmpty());
    }

    // Every report tries the link again; a host master that stays unreachable is named
    // once, and again only when the failure changes or after the link has been up.
    void refusedHostMaster_isLoggedOnceUntilItChanges()
    {
        TestEnvironment env;
        ServerUnderTest s(env, {{"RequireHostMaster", "True"}});
        QVERIFY(s.waitForHostMaster());
        // Stopping the listener before closing makes every later attempt a refusal instead of a
        // new link.
        s.hostMaster.stopListening();
        s.hostMaster.closeLink();
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        // The connected signal carries an error number as its first argument; a refused attempt
        // carries 10061 here.
        QSignalSpy attempts(s.server.link(), &HostMasterLink::connected);
        int second = 0;
        const auto reportRefused = [&] {
            // Each call moves 15 s on, so reports fall at 10:00:15, 10:00:30, 10:00:45, 10:01:00
            // and so on, each on a new quarter minute.
            second += 15;
            reportAt(s, QTime(10, second / 60, second % 60));
            // takeFirst consumes the attempt it checks, so each call waits for its own attempt and
            // not one left from before.
            return QTest::qWaitFor([&] { return !attempts.isEmpty() && attempts.takeFirst().first().toInt() == 10061; },
                                   5000);
        };
        const QString refused = hostLine("Cannot Contact Host Master - 10061");
        for (int report = 0; report < 4; ++report)
            QVERIFY(reportRefused());
        // Four refusals in a row produce a single log line.
        QCOMPARE(serverLogLines(env).count(refused), 1);

        // The same refusal read another way is another failure.
        s.server.settings().RequireHostMaster = false;
        QVERIFY(reportRefused());
        QVERIFY(reportRefused());
        const QString refusedPlain = hostLine("TCP/IP Error 10061:Connection refused");
        QCOMPARE(serverLogLines(env).count(refusedPlain), 1);

        // Once the link has been up, the next refusal is news again.
        QVERIFY(s.hostMaster.listenAgain());
        second += 15;
        reportAt(s, QTime(10, second / 60, second % 60));
        // The second link taken; the refusal run ends once the link is up.
        QVERIFY(s.hostMaster.waitForLink(2));
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Online);
        s.hostMaster.stopListening();
        s.hostMaster.closeLink();
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        // Drops the entries the successful attempt left in the spy, so reportRefused waits for new
        // refusals.
        attempts.clear();
        QVERIFY(reportRefused());
        QVERIFY(reportRefused());
        const QStringList hostLines = serverLogLines(env).filter("Host ");
        // Two plain lines in all: one from before the link came up, one after; the required-form
        // line stays at one.
        QCOMPARE(hostLines.count(refusedPlain), 2);
        QCOMPARE(hostLines.last(), refusedPlain);
        QCOMPARE(hostLines.count(refused), 1);
    }

    // The report carries the address the server holds, whatever its caption shows.
    void statusReport_carriesTheServersAddressNotItsCaption_data()
    {
        QTest::addColumn<StoreValues>("values");
        QTest::addColumn<QByteArray>("address");
        // Before any address reply the server's address is "Checking".
        QTest::newRow("before the host master answers") << StoreValues{} << QByteArray("Checking");
        QTest::newRow("fixed address") << StoreValues{{"UseFixedURL", "True"}, {"FixedURL", "bb.example.org"}}
                                       << QByteArray("bb.example.org");
    }
    void statusReport_carriesTheServersAddressNotItsCaption()
    {
        QFETCH(StoreValues, values);
        QFETCH(QByteArray, address);
        TestEnvironment env;
        ServerUnderTest s(env, values);
        QVERIFY(s.waitForHostMaster());
        QCOMPARE(s.server.labels().text(lblServerAddress), QString::fromLatin1(address));
        // Only the caption changes; the report must still carry the address the session holds.
        s.server.labels().setText(lblServerAddress, "a caption");
        reportAt(s, QTime(10, 0, 15));
        // The A field is the address and the server's TCP port, and N0 means no clients are
        // connected.
        QTRY_VERIFY(s.hostMaster.received().contains("|A" + address + ':' + QByteArray::number(s.tcpPort) + "|N0"));
        QCOMPARE(s.server.hostMaster().serverAddress(), QString::fromLatin1(address));
    }

    void addressReply_sameOrChanged_data()
    {
        QTest::addColumn<StoreValues>("values");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reported");
        // A learnt address is shown and reported at once; with a fixed address the reply is
        // recorded, but the caption keeps the fixed name and no report follows.
        QTest::newRow("learnt address") << StoreValues{} << "203.0.113.5" << true;
        QTest::newRow("fixed address") << StoreValues{{"UseFixedURL", "True"}, {"FixedURL", "bb.example.org"}}
                                       << "bb.example.org" << false;
    }
    void addressReply_sameOrChanged()
    {
        QFETCH(StoreValues, values);
        QFETCH(QString, shown);
        QFETCH(bool, reported);
        TestEnvironment env;
        ServerUnderTest s(env, values);
        QVERIFY(s.waitForHostMaster());

        // The reply is "YourIPIs" directly followed by the address.
        s.hostMaster.send("YourIPIs203.0.113.5");
        // The reply is recorded in both rows, whether or not it is used.
        QTRY_COMPARE(s.server.hostMaster().ReportedAddress(), "203.0.113.5");
        QCOMPARE(s.server.labels().text(lblServerAddress), shown);
        const QByteArray report = "|A" + shown.toLatin1() + ':' + QByteArray::number(s.tcpPort) + "|N0";
        if (reported)
            QTRY_VERIFY(s.hostMaster.received().contains(report));
        // takeAllReceived clears the buffer, so the checks that follow see only what is sent
        // afterwards.
        QCOMPARE(takeAllReceived(s).contains("|A"), reported);

        // The same address again sends nothing more.
        QSignalSpy reads(s.server.link(), &HostMasterLink::dataReceived);
        s.hostMaster.send("YourIPIs203.0.113.5");
        QTRY_COMPARE(reads.size(), 1);
        QCOMPARE(takeAllReceived(s), QByteArray());

        // A different address counts as a change: it is reported and shown only when the address
        // is learnt.
        s.hostMaster.send("YourIPIs198.51.100.7");
        QTRY_COMPARE(s.server.hostMaster().ReportedAddress(), "198.51.100.7");
        if (reported) {
            QTRY_VERIFY(s.hostMaster.received().contains("|A198.51.100.7:"));
            QCOMPARE(s.server.labels().text(lblServerAddress), "198.51.100.7");
        } else {
            QCOMPARE(takeAllReceived(s), QByteArray());
            QCOMPARE(s.server.labels().text(lblServerAddress), "bb.example.org");
        }
    }

    void report_beforeFirstReply_isWholeLineWithChecking()
    {
        TestEnvironment env;
        // Written to the registry before the server starts, so the report's D field reads 2400.
        RegistryStore().write(ServerKeys::IngestSettings, "Baud", "2400");
        ServerUnderTest s(env, {{"MaxUsers", "25"}, {"Public", "False"}});
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        // No datagram is fed here; the feed still counts as delivering this soon after startup, so
        // this tick reports.
        s.tickAt(QTime(14, 7, 30));
        // The whole line: time as hh:mm, address still Checking, one client, 25 slots, SPR for not
        // public, DE plus the baud, version, then LC- and the location.
        QVERIFY(s.hostMaster.waitForReceived(QStringLiteral("14:07|AChecking:%1|N1|M25|SPR|DE2400|V%2.%3.%4"
                                                            "|LC-Test Server - Springfield, Illinois")
                                                  .arg(s.tcpPort)
                                                  .arg(ProgramVersion::Major)
                                                  .arg(ProgramVersion::Minor)
                                                  .arg(ProgramVersion::Revision)
                                                  .toLatin1()));
    }

    void report_dataSourceField_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<char>("source");
        QTest::addColumn<QString>("field");
        // A serial source gives DE and the baud, except 4800, which is reported as 9600; an 'R'
        // source gives DW whatever the baud.
        QTest::newRow("serial ingest at 1200") << "1200" << 'S' << "|DE1200|";
        QTest::newRow("serial ingest at 2400") << "2400" << 'S' << "|DE2400|";
        QTest::newRow("serial ingest at 4800") << "4800" << 'S' << "|DE9600|";
        QTest::newRow("serial ingest at 9600") << "9600" << 'S' << "|DE9600|";
        QTest::newRow("the engine") << "1200" << 'R' << "|DW|";
    }
    void report_dataSourceField()
    {
        QFETCH(QString, baud);
        QFETCH(char, source);
        QFETCH(QString, field);
        TestEnvironment env;
        RegistryStore().write(ServerKeys::IngestSettings, "Baud", baud);
        ServerUnderTest s(env);
        QVERIFY(s.waitForHostMaster());
        // The datagram's source character decides the D field of the report sent at the next
        // quarter-minute tick.
        s.server.feed().accept(feedDatagram(source, 0, 1));
        s.tickAt(QTime(9, 0, 45));
        QTRY_VERIFY(s.hostMaster.received().contains(field.toLatin1()));
    }

    void silentFeed_noReportsAndNoReconnection()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QVERIFY(s.waitForHostMaster());
        // Ticks every 5 s up to 10:00:25 with no datagrams; only the 10:00:00 tick reports.
        for (int second = 0; second <= 25; second += 5)
            s.tickAt(QTime(10, 0, second));
        // The report and the question of 10:00:00, while the feed still counted as delivering.
        QTRY_VERIFY(s.hostMaster.received().endsWith("WhatsMyIP?"));
        // Clears what the startup report and question left, so only later traffic is counted.
        s.hostMaster.clearReceived();
        s.tickAt(QTime(10, 0, 30));
        s.tickAt(QTime(10, 0, 45));
        // The feed is now silent, so the 10:00:30 and 10:00:45 quarter ticks send nothing.
        QCOMPARE(takeAllReceived(s), QByteArray());

        s.hostMaster.closeLink();
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        // Quarter ticks at 10:01:00, 10:01:15 and 10:01:30 with a silent feed leave the link down.
        for (int second = 0; second <= 30; second += 15)
            s.tickAt(QTime(10, 1, second));
        QVERIFY(isLinkIdle(s));
        QCOMPARE(s.hostMaster.linksTaken(), 1);

        // One delivering datagram and a quarter tick bring the second link.
        reportAt(s, QTime(10, 1, 45));
        QVERIFY(s.hostMaster.waitForLink(2));
    }

    void addressAndActivityReport_firstRuleOnly()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QVERIFY(s.waitForHostMaster());
        // Only the first keyword is acted on: everything after "YourIPIs" becomes the address,
        // including the embedded activity report.
        s.hostMaster.send("YourIPIs203.0.113.5ActivityReport3 clients");
        QTRY_COMPARE(s.server.hostMaster().ReportedAddress(), "203.0.113.5ActivityReport3 clients");
        QVERIFY(!QFile::exists(env.path("BBReport.txt")));
    }

    void activityReport_replacesBBReport()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QVERIFY(s.waitForHostMaster());
        // The text after "ActivityReport" is written with a CRLF added at the end; the next report
        // replaces the file rather than appending.
        s.hostMaster.send("ActivityReport12:00 41 clients\r\n12:15 44 clients");
        QTRY_COMPARE(env.readBytes("BBReport.txt"), QByteArray("12:00 41 clients\r\n12:15 44 clients\r\n"));
        s.hostMaster.send("ActivityReport12:30 40 clients");
        QTRY_COMPARE(env.readBytes("BBReport.txt"), QByteArray("12:30 40 clients\r\n"));
    }

    void activityReport_unwritable_oneLineAndServingGoesOn()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        // A directory under the file's name makes the write fail.
        QVERIFY(QDir(env.programDir()).mkdir("BBReport.txt"));
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        s.hostMaster.send("ActivityReport12:00 41 clients");
        // The failure gives one Host log line and no error shown to the user.
        QTRY_COMPARE(serverLogLines(env).filter("BBReport.txt").size(), 1);
        QVERIFY(serverLogLines(env).filter("BBReport.txt").first().startsWith(hostLine("BBReport.txt not written - ")));
        QVERIFY(env.errors.shown.isEmpty());
        QVERIFY(s.server.link()->isConnected());
        // Broadcasts are sent as InvertBytes of the text, and decoded() on the client gives the
        // plain text back, proving the link still serves clients.
        s.hostMaster.send(InvertBytes("Still here"));
        QTRY_COMPARE(client->decoded(), QByteArray("Still here"));
    }

    void serverList_replacesListsAndGoesToEveryClient()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        const auto clients = s.connectClients(2);
        QVERIFY(!clients.empty());
        QVERIFY(s.waitForHostMaster());
        // Addresses follow "ServerList|", each ended by '|'; satellite servers follow
        // "/SatServers/", each ended by '+'.
        s.hostMaster.send("ServerList|192.0.2.20|192.0.2.21|/SatServers/198.51.100.30+");
        const QByteArray message = "/ServerList/192.0.2.20|192.0.2.21|\\ServerList\\/SatServers/198.51.100.30+\\SatServers\\";
        for (const auto &client : clients)
            QTRY_COMPARE(client->decoded(), message);
        // The server's own lists are replaced by the parsed entries, without their separators.
        QCOMPARE(s.server.lists().servers(), QStringList({"192.0.2.20", "192.0.2.21"}));
        QCOMPARE(s.server.lists().satelliteServers(), QStringList{"198.51.100.30"});
    }

    void broadcast_reachesEveryClientAsSent_data()
    {
        QTest::addColumn<QString>("logActivity");
        QTest::addColumn<bool>("logged");
        // With LogActivity set to "1", each broadcast is also logged under "Host All".
        QTest::newRow("activity logged") << "1" << true;
        QTest::newRow("activity not logged") << "0" << false;
    }
    void broadcast_reachesEveryClientAsSent()
    {
        QFETCH(QString, logActivity);
        QFETCH(bool, logged);
        TestEnvironment env;
        ServerUnderTest s(env, {{"LogActivity", logActivity}});
        const auto clients = s.connectClients(3);
        QVERIFY(!clients.empty());
        QVERIFY(s.waitForHostMaster());
        const QByteArray broadcast = InvertBytes("Network notice: maintenance at 18Z");
        s.hostMaster.send(broadcast);
        for (const auto &client : clients)
            QTRY_COMPARE(InvertBytes(client->decoded()), broadcast);
        // The logged text is the printable form of the broadcast read as Latin-1.
        QCOMPARE(serverLogLines(env).contains(serverLogLine("Host All", printableText(QString::fromLatin1(broadcast)))),
                 logged);
    }

    // The log keeps its lines whatever bytes a broadcast carries.
    void broadcast_controlBytes_reachTheLogPrintable()
    {
        TestEnvironment env;
        ServerUnderTest s(env, {{"LogActivity", "1"}});
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        const QByteArray broadcast = "Line one\r\nLine two\x07\x85\xE9";
        s.hostMaster.send(broadcast);
        QTRY_COMPARE(InvertBytes(client->decoded()), broadcast);
        // CR, LF, 0x07 and 0x85 each become '_', while 0xE9 read as Latin-1 stays é, so the whole
        // broadcast stays on one log line.
        QVERIFY(serverLogLines(env).contains(serverLogLine("Host All", QStringLiteral("Line one__Line two__\u00E9"))));
    }

    // What one broadcast may put on every client is bounded, and so is all of them in a
    // minute; the first refusal of a run is logged, and the clients get nothing of them.
    void broadcast_beyondSizeOrRate_isNotSent()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        auto client = s.connectClient();
        QVERIFY(client);
        QVERIFY(s.waitForHostMaster());
        const auto raw = [&client] { return InvertBytes(client->decoded()); };
        // One byte over the per-message limit; the log line gives both the size, 8193, and the
        // limit, 8192.
        s.hostMaster.send(QByteArray(HostMasterMessages::BroadcastMaxBytes + 1, '\xA5'));
        QTRY_VERIFY(serverLogLines(env).contains(
            serverLogLine("Host All", "Broadcast Of 8193 Bytes Not Sent - Longer Than 8192 Bytes")));
        QByteArray sent;
        // BroadcastBytesPerMinute / BroadcastMaxBytes full-size notices (16384 / 8192 = 2 by the
        // log texts) exactly use up one minute's budget.
        for (int n = 0; n < HostMasterMessages::BroadcastBytesPerMinute / HostMasterMessages::BroadcastMaxBytes; ++n) {
            // Each notice uses its own fill byte, so the comparison also checks order.
            const QByteArray notice(HostMasterMessages::BroadcastMaxBytes, char(0xB0 + n));
            s.hostMaster.send(notice);
            sent += notice;
            QTRY_COMPARE(raw(), sent);
        }
        // Two more bytes go over the minute's budget and are refused.
        s.hostMaster.send("\xAF\xAF");
        QTRY_VERIFY(serverLogLines(env).contains(
            serverLogLine("Host All", "Broadcast Of 2 Bytes Not Sent - More Than 16384 Bytes In A Minute")));
        // Moving the test clock on a minute frees the budget, so the next broadcast goes out.
        env.clock.advance(60'000);
        s.hostMaster.send("\xAE\xAE");
        QTRY_COMPARE(raw(), sent + "\xAE\xAE");
        // One line for the size refusal and one for the rate refusal.
        QCOMPARE(serverLogLines(env).filter("Not Sent").size(), 2);
        // Refusing broadcasts does not disconnect the client.
        QVERIFY(!client->isClosed());
    }

    void informHost_sendErrors_data()
    {
        QTest::addColumn<bool>("bufferFull");
        QTest::newRow("send buffer full") << true;
        QTest::newRow("link reset under the send") << false;
    }
    void informHost_sendErrors()
    {
        QFETCH(bool, bufferFull);
        TestEnvironment env;
        // A long location makes each report about a kilobyte.
        ServerUnderTest s(env, {{"Location", QString(1000, u'L')}});
        if (bufferFull)
            s.hostMaster.setBehaviour(StandInHostMaster::Behaviour::NeverReads);
        QVERIFY(s.hostMaster.waitForLink());
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Online);
        if (bufferFull) {
            // Up to 5000 reports of about a kilobyte each; processEvents lets the socket write and
            // report, and the loop stops once the link drops.
            for (int n = 0; n < 5000 && s.server.hostMaster().state() == HostLinkState::Online; ++n) {
                s.server.hostMaster().InformHost();
                QCoreApplication::processEvents();
            }
            // A full buffer is logged as a single "Buffer Full" line, however many sends fail.
            QCOMPARE(serverLogLines(env).filter("InformHost"),
                     QStringList{serverLogLine("InformHost", "Buffer Full")});
        } else {
            // Resets the link so the very next send fails with a socket error.
            s.hostMaster.resetLink();
            s.server.hostMaster().InformHost();
            const QStringList errors = serverLogLines(env).filter("InformHost");
            QCOMPARE(errors.size(), 1);
            // Socket errors are logged with the error number and the place, "in
            // Pellador.frmMain.InformHost".
            QVERIFY2(errors.first().startsWith("InformHost   Error # 10054, "), qPrintable(errors.first()));
            QVERIFY(errors.first().contains(" in Pellador.frmMain.InformHost "));
        }
        // Either failure takes the session Offline and logs the disconnect.
        QCOMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        QVERIFY(serverLogLines(env).contains(hostLine("Host Master disconnected.")));
        // The next report connects again.
        s.server.hostMaster().InformHost();
        QVERIFY(s.hostMaster.waitForLink(2));
    }

    void informHost_badPort_isReported()
    {
        TestEnvironment env;
        // 70000 is beyond the highest TCP port, 65535.
        ServerUnderTest s(env, {{"HostMasterPort", "70000"}});
        // The bad port is logged once at startup by InitSockets.
        QCOMPARE(serverLogLines(env).filter("InitSockets  Error # 10022, ").size(), 1);
        // A report then logs the same error number again, this time under InformHost.
        reportAt(s, QTime(10, 0, 0));
        const QStringList errors = serverLogLines(env).filter("InformHost   Error # 10022, ");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(" in Pellador.frmMain.InformHost "));
    }

    void showActivity_goesOutWhileTheLinkIsUp()
    {
        TestEnvironment env;
        ServerUnderTest s(env);
        QVERIFY(s.waitForHostMaster());
        s.server.hostMaster().showActivity();
        QVERIFY(s.hostMaster.waitForReceived("ShowActivity"));
        s.hostMaster.closeLink();
        QTRY_COMPARE(s.server.hostMaster().state(), HostLinkState::Offline);
        // While the link is down, showActivity neither sends nor opens a new link, so links taken
        // stays at 1.
        s.server.hostMaster().showActivity();
        QCOMPARE(s.hostMaster.linksTaken(), 1);
    }
};

QTEST_GUILESS_MAIN(HostMasterTest)
#include "tst_hostmaster.moc"
