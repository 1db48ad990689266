/*
 * Tests ServerStatus, which reads a live server's feed, clients, server lists and host master link
 * and presents them as a JSON object, as lines of metrics text and as an HTML page. Most tests use
 * the BusyServer fixture, which sets things up in a fixed order: it waits for the host master
 * link, connects and logs on two clients, then accepts two feed packets from source E, so every
 * part of the status has content. The JSON and metrics checks run in the test process. The page
 * tests render the HTML in an installed browser and search the resulting DOM. The last test
 * fetches the page over HTTP on a configured port and checks that stopping the server closes that
 * port.
 */
#include "server/testsupport/FeedPackets.h"
#include "tests/support/FreePorts.h"
#include "common/status/tests/HttpExchange.h"
#include "server/core/ServerStatus.h"
#include "server/testsupport/ServerUnderTest.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

class ServerStatusTest : public QObject
{
    Q_OBJECT

private:
    // Two identified clients, a feed locked onto the engine with two packets waiting, and the
    // host master connected.
    struct BusyServer
    {
        // Extra store values go to ServerUnderTest. The members are initialized in declaration
        // order, so env exists before s uses it and s before status is built on s.server.
        explicit BusyServer(const StoreValues &extra = {})
            : s(env, extra)
        {
            // The result is kept, not asserted, so that each test decides whether the link matters
            // to it.
            linked = s.waitForHostMaster();
            // Taken from the test clock just after the link is up and before any client connects;
            // the tests expect each client's connectedSince to equal it, so the clock must not
            // move here.
            connectedAt = env.clock.now();
            clients = s.connectClients(2);
            // None when the server did not take them: the tests then fail on the count.
            for (size_t n = 0; n < clients.size(); ++n)
                clients[n]->sendLogon(QByteArray("ByteBlast Client|NM-") + identities[n] + "|V2");
            // Two packets from source E leave the status with two pending packets and a
            // lastSequence of 2.
            s.server.feed().accept(feedDatagram('E', 3, 1));
            s.server.feed().accept(feedDatagram('E', 3, 2));
        }

        // A constexpr static data member is inline, so it needs no separate definition outside the
        // class.
        static constexpr const char *identities[] = {"first@example.org", "second@example.org"};
        TestEnvironment env;
        ServerUnderTest s;
        bool linked = false;
        QDateTime connectedAt;
        std::vector<std::unique_ptr<ByteBlasterClient>> clients;
        // Declared last so that it is built after s and can take s.server.
        ServerStatus status{s.server};
    };

private slots:
    void status_feedClientsAndLists()
    {
        BusyServer f;
        QCOMPARE(f.clients.size(), size_t(2));
        // Logons are handled asynchronously, so the test waits until both clients appear in the
        // list.
        QTRY_COMPARE(f.s.server.clients().clientList().rowCount(), 2);
        const QJsonObject status = f.status.status();
        QCOMPARE(status["program"].toString(), "Pellador");
        // detected is compared with the feed's own value rather than a literal; the other fields
        // follow from the two E packets.
        QCOMPARE(status["feed"].toObject(), (QJsonObject{{"source", "E"},
                                                          {"lockedSource", "E"},
                                                          {"locked", true},
                                                          {"detected", f.s.server.feed().dataSourceDetected()},
                                                          {"quality", 97},
                                                          {"lastSequence", 2}}));
        // Nothing is served before the first tick, so both packets are still pending.
        QCOMPARE(status["packetsServed"].toInt(), 0);
        QCOMPARE(status["pending"].toInt(), 2);
        QCOMPARE(status["clientsConnected"].toInt(), 2);
        QCOMPARE(status["maxClients"].toInt(), f.s.server.settings().MaxUsers);
        QCOMPARE(status["clientsIdentified"].toInt(), 2);
        QJsonArray clients = status["clients"].toArray();
        QCOMPARE(clients.size(), 2);
        // A QJsonValueRef replaces each array element in place, so the remaining fields can be
        // compared without the timestamp.
        for (QJsonValueRef client : clients) {
            const QString since = client.toObject()["connectedSince"].toString();
            // An instant a browser anywhere reads alike: the time carries its offset.
            QVERIFY2(QRegularExpression("(Z|[+-]\\d\\d:\\d\\d)$").match(since).hasMatch(), qPrintable(since));
            QCOMPARE(QDateTime::fromString(since, Qt::ISODate), f.connectedAt);
            QJsonObject withoutTime = client.toObject();
            withoutTime.remove("connectedSince");
            client = withoutTime;
        }
        // Ids follow the connection order, and detail reads "2", matching the V2 at the end of
        // each logon.
        QCOMPARE(clients,
                 (QJsonArray{QJsonObject{{"id", 1}, {"address", "127.0.0.1"}, {"identified", true},
                                         {"identity", "first@example.org"}, {"detail", "2"}},
                             QJsonObject{{"id", 2}, {"address", "127.0.0.1"}, {"identified", true},
                                         {"identity", "second@example.org"}, {"detail", "2"}}}));
        QCOMPARE(status["servers"].toArray(), QJsonArray::fromStringList(f.s.server.lists().servers()));
        QVERIFY(!status["servers"].toArray().isEmpty());
        QCOMPARE(status["satelliteServers"].toArray(), QJsonArray::fromStringList(f.s.server.lists().satelliteServers()));
        QVERIFY(f.linked);
        QCOMPARE(status["hostMaster"].toString(), "Online");
    }

    // Each client is shown by the address it connected from, whichever its family.
    void status_clientsOfEitherFamily_showTheirOwnAddresses()
    {
        if (!hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address (::1) to connect to.");
        TestEnvironment env;
        ServerUnderTest s(env);
        auto overIpv4 = s.connectClient();
        auto overIpv6 = s.connectClient(QHostAddress(QHostAddress::LocalHostIPv6));
        QVERIFY(overIpv4 && overIpv6);
        // The array lists the clients in connection order, so the IPv4 client comes first.
        const QJsonArray clients = ServerStatus(s.server).status()["clients"].toArray();
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients.at(0).toObject()["address"].toString(), "127.0.0.1");
        QCOMPARE(clients.at(1).toObject()["address"].toString(), "::1");
    }

    // Identified means the mark was sent: a client listed without it is not counted.
    void status_clientWithoutMark_isNotCountedAsIdentified()
    {
        BusyServer f;
        auto other = f.s.connectClient();
        QVERIFY(other);
        // This logon lacks the form the fixture's clients send, so the client is listed but not
        // identified.
        other->sendLogon("Some Other Program here|x|yz");
        // The logon is judged at the end of its window, once it has come in.
        QVERIFY(QTest::qWaitFor([&f] {
            // Each poll moves the test clock on by one logon window, so the collector judges the
            // logon once it has arrived; the loop waits up to 5000 ms for the third row.
            f.env.clock.advance(LogonCollector::WindowMs);
            return f.s.server.clients().clientList().rowCount() == 3;
        }, 5000));
        QCOMPARE(f.status.status()["clientsIdentified"].toInt(), 2);
        // The newlines on both sides make this match a whole metrics line, not a line that merely
        // starts with the same text.
        QVERIFY(f.status.metrics().contains("\npellador_clients_identified 2\n"));
    }

    void status_servedPacketsAreCounted()
    {
        BusyServer f;
        // A tick moves packets from pending to served, so their sum stays 2 whether one or both
        // were sent.
        f.s.tickAt(QTime(10, 0, 1));
        const QJsonObject status = f.status.status();
        QCOMPARE(status["packetsServed"].toInt() + status["pending"].toInt(), 2);
        QVERIFY(status["packetsServed"].toInt() >= 1);
    }

    void metrics_sameFiguresInTextFormat()
    {
        BusyServer f;
        QTRY_COMPARE(f.s.server.clients().clientList().rowCount(), 2);
        const QByteArray metrics = f.status.metrics();
        // linesMissing returns the expected lines that are not in the output; an empty list means
        // every line was found, and a failure shows which ones are missing.
        QCOMPARE(linesMissing(metrics, {
                 "# TYPE pellador_packets_served_total counter",
                 "pellador_feed_locked 1",
                 "pellador_feed_quality_percent 97",
                 "pellador_packets_served_total 0",
                 "pellador_pending_packets 2",
                 "pellador_clients_connected 2",
                 "pellador_clients_identified 2",
                 "pellador_host_master_online 1",
                 }),
                 QByteArrayList());
        // Client identities do not appear in the metrics.
        QVERIFY(!metrics.contains("example.org"));
    }

    // The page as a browser shows it: the figures of the first refresh and the three plots.
    void page_rendersTheFiguresInABrowser()
    {
        if (!browserInstalled())
            QSKIP("Chromium is not installed: the page is not rendered (apt-get install chromium)");
        BusyServer f;
        QTRY_COMPARE(f.s.server.clients().clientList().rowCount(), 2);
        const QByteArray dom = renderedPage(f.status, "pellador-status.png");
        // data-refreshed="1" shows the page's first refresh had finished before the DOM was taken.
        QVERIFY2(dom.contains("data-refreshed=\"1\""), dom.constData());
        QVERIFY(dom.contains("<th>Locked on</th><td class=\"\">E</td>"));
        QVERIFY(dom.contains("<th>Data quality (%)</th><td class=\"number\">97</td>"));
        QVERIFY(dom.contains("<td class=\"\">second@example.org 2</td>"));
        for (const char *series : {"served", "clients", "quality"})
            QVERIFY2(dom.contains(QByteArray("data-series=\"") + series + "\""), series);
    }

    // What an operator needs first: which station, which ports, which program feeds it, and
    // when the figures were taken; a first load shows one sample on a sane scale.
    void page_showsTheStationTheFeedingProgramAndTheTimeWithDateAndZone()
    {
        if (!browserInstalled())
            QSKIP("Chromium is not installed: the page is not rendered (apt-get install chromium)");
        // With Public stored as "False" the page must show the station as Private; the R packet
        // makes the engine the feed source.
        BusyServer f({{"Public", QString("False")}});
        f.s.server.feed().accept(feedDatagram('R', 0, 3));
        const QJsonObject station = f.status.status()["station"].toObject();
        QCOMPARE(station["location"].toString(), f.s.server.settings().Location);
        QVERIFY(!station["location"].toString().isEmpty());
        QCOMPARE(station["public"].toBool(), false);
        QCOMPARE(station["ports"].toObject(), (QJsonObject{{"client", f.s.tcpPort},
                                                           {"feed", f.s.udpPort},
                                                           {"command", f.s.commandPort},
                                                           {"hostMaster", f.s.server.settings().HostMasterPort}}));

        const QString dom = QString::fromUtf8(renderedPage(f.status, "pellador-status-station.png"));
        QVERIFY2(dom.contains("<th>Location</th><td class=\"\">" + f.s.server.settings().Location + "</td>"),
                 qPrintable(dom));
        QVERIFY(dom.contains("<th>Listed</th><td class=\"\">Private</td>"));
        QVERIFY(dom.contains("<th>Client port</th><td class=\"number\">" + QString::number(f.s.tcpPort) + "</td>"));
        QVERIFY(dom.contains("<th>Feed source</th><td class=\"\">R (Kestrova engine)</td>"));
        // The update line must include a four-digit year, a time with seconds and a zone
        // abbreviation.
        const QRegularExpression updated(R"(id="updated"[^>]*>Updated [^<]*\b\d{4}\b[^<]*\d:\d\d:\d\d[^<]*(UTC|GMT|[A-Z]{3}))");
        QVERIFY2(updated.match(dom).hasMatch(), qPrintable(dom));
        // After the first load the plots show a five-minute axis and a collecting note, because
        // there is only one sample.
        QVERIFY(dom.contains(">-5 min</text>"));
        QVERIFY(dom.contains(">Collecting: one sample every 5 s</text>"));
        // Quality 97 on an axis up to 100, not on one up to 97 or 1.
        QVERIFY(dom.contains("<text x=\"2\" y=\"10\">100</text>"));
    }

    // The page opens with the serving timers on the configured port and closes at shutdown.
    void startAndStop_openAndCloseThePage()
    {
        // A port free now is stored as StatusPort; startTimers is what opens the page on it.
        const quint16 port = freeTcpPort();
        BusyServer f({{"StatusPort", QString::number(port)}});
        f.s.server.startTimers();
        QCOMPARE(f.s.server.statusPort(), port);
        QTRY_COMPARE(f.s.server.clients().clientList().rowCount(), 2);
        const HttpReply reply = httpGet(port, "/status");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["program"].toString(), "Pellador");
        QCOMPARE(reply.json()["clients"].toArray().size(), 2);
        const HttpReply page = httpGet(port, "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<title>Pellador - Status</title>"));

        f.s.server.stopServing();
        // After stopServing the port reads as 0 and a request gets status 0, meaning no reply
        // came.
        QCOMPARE(f.s.server.statusPort(), quint16(0));
        QCOMPARE(httpGet(port, "/status").status, 0);
    }
};

QTEST_MAIN(ServerStatusTest)
#include "tst_serverstatus.moc"
