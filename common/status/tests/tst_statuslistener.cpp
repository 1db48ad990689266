/*
 * Tests the status listener end to end over real loopback sockets. Each test builds a Fixture that
 * installs an activity log in a temporary environment and starts a StatusListener on a free port,
 * then drives it with httpGet, httpExchange or raw QTcpSockets. The limit tests rely on
 * BoundedTcpServer's constants and on the environment's clock, which the test advances instead of
 * waiting. The last tests check StatusSettings::read against a store, and MetricsText's output,
 * without any listener.
 */
#include "common/ActivityLog.h"
#include "common/RegistryStore.h"
#include "common/status/BoundedTcpServer.h"
#include "common/status/MetricsText.h"
#include "common/status/StatusListener.h"
#include "common/status/StatusSource.h"
#include "common/status/tests/HttpExchange.h"
#include "tests/support/FreePorts.h"
#include "tests/support/TestEnvironment.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace quellmark;

namespace {

class FixedSource : public StatusSource
{
public:
    // Fixed answers let the tests compare bodies exactly: /status gives {"fills":3} compacted and
    // /metrics gives one line. page stays empty until a test sets it, which leaves "/" with an
    // empty body.
    QJsonObject status() const override { return {{"fills", 3}}; }
    QByteArray metrics() const override { return "fills_total 3\n"; }
    QString pageResource() const override { return page; }
    QString page;
};

// The key under which the settings tests write StatusPort and StatusAddress.
const QString SettingsKey = QStringLiteral("Software\\Quellmark\\Kestrova\\Settings");

// A connection to the listener on 127.0.0.1; nullptr when it could not be made.
std::unique_ptr<QTcpSocket> connectedSocket(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // Waits up to five seconds; a refused or slow connection yields nullptr, which the tests check
    // with QVERIFY.
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

} // namespace

class StatusListenerTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so env exists before log uses its paths, and source
    // exists before listener holds a reference to it. The destructor body uninstalls the log
    // before any member is destroyed.
    struct Fixture
    {
        Fixture()
            : log({env.path("KvLog.txt"), env.path("KvLog.old"), [] { return qint64(1000000); }, [] { return false; },
                   &env.errors, nullptr})
        {
            // The listener's log lines go to the installed log, which is why the tests read them
            // back from KvLog.txt.
            ActivityLog::install(&log);
        }
        ~Fixture() { ActivityLog::install(nullptr); }

        quint16 start()
        {
            StatusSettings settings;
            settings.port = freeTcpPort();
            // Returns 0 when start fails; the tests reject that with QVERIFY, or see it as a 0
            // status from httpGet.
            return listener.start(settings) ? listener.port() : 0;
        }

        TestEnvironment env;
        ActivityLog log;
        FixedSource source;
        StatusListener listener{source};
    };

private slots:
    void get_servesEachPath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status") << QByteArray("/status") << QByteArray("application/json")
                                << QByteArray(R"({"fills":3})");
        QTest::newRow("metrics") << QByteArray("/metrics") << QByteArray("text/plain; version=0.0.4; charset=utf-8")
                                 << QByteArray("fills_total 3\n");
        // handleRequest compares only the URL path, so /metrics?x=1 is served as /metrics.
        QTest::newRow("query ignored") << QByteArray("/metrics?x=1")
                                       << QByteArray("text/plain; version=0.0.4; charset=utf-8")
                                       << QByteArray("fills_total 3\n");
    }
    void get_servesEachPath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        Fixture f;
        const quint16 port = f.start();
        QVERIFY(port != 0);
        const HttpReply reply = httpGet(port, path);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), contentType);
        QCOMPARE(reply.body, body);
    }

    void get_root_servesThePageResource()
    {
        Fixture f;
        // The page is written and named before start, because start reads the page files only
        // once.
        f.env.writeBytes("page.html", "<html><body>Status</body></html>");
        f.source.page = f.env.path("page.html");
        const HttpReply reply = httpGet(f.start(), "/");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(reply.body, QByteArray("<html><body>Status</body></html>"));
    }

    void get_sharedAssets_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("script") << QByteArray("/status.js") << QByteArray("text/javascript; charset=utf-8")
                                << QByteArray("fetch(\"/status\"");
        QTest::newRow("style") << QByteArray("/status.css") << QByteArray("text/css; charset=utf-8")
                               << QByteArray("svg.plot");
    }
    void get_sharedAssets()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, contains);
        Fixture f;
        const HttpReply reply = httpGet(f.start(), path);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), contentType);
        QVERIFY(reply.body.contains(contains));
    }

    void request_refusedWithStatus_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << QByteArray("GET /admin HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        // Paths match whole, so a path below a known one is not found rather than served.
        QTest::newRow("path below a known one") << QByteArray("GET /status/x HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        QTest::newRow("POST status") << QByteArray("POST /status HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}")
                                     << 405;
        QTest::newRow("DELETE root") << QByteArray("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
        QTest::newRow("PUT metrics") << QByteArray("PUT /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")
                                     << 405;
        // An unknown path is answered before the method is checked, giving 404 rather than 405.
        QTest::newRow("POST elsewhere") << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")
                                        << 404;
    }
    void request_refusedWithStatus()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Fixture f;
        const HttpReply reply = httpExchange(f.start(), request);
        QCOMPARE(reply.status, status);
        if (status == 405)
            QCOMPARE(reply.header("Allow"), QByteArray("GET"));
    }

    void malformedRequest_isDroppedAndTheListenerServesOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("not HTTP") << QByteArray("\x01\x02\x03 garbage\r\n\r\n");
        QTest::newRow("bad request line") << QByteArray("GET\r\n\r\n");
        // A 200000-byte head is far past MaxRequestBytes (16 KiB), so the connection is cut; the
        // GET that follows on a new connection must still get 200.
        QTest::newRow("oversized head") << "GET /status HTTP/1.1\r\nX-Padding: " + QByteArray(200000, 'a') + "\r\n\r\n";
    }
    void malformedRequest_isDroppedAndTheListenerServesOn()
    {
        QFETCH(QByteArray, request);
        Fixture f;
        const quint16 port = f.start();
        QVERIFY(httpExchange(port, request).status != 200);
        QCOMPARE(httpGet(port, "/status").status, 200);
    }

    // A request dribbled in small pieces meets the same limit as one sent at once.
    void dribbledOversizedRequest_isCutAndTheListenerServesOn()
    {
        Fixture f;
        const quint16 port = f.start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /status HTTP/1.1\r\nHost: x\r\n");
        // The head never ends with a blank line, so no reply resets the count. Pieces of about
        // 1015 bytes pass 16384 at roughly the seventeenth piece, and the loop stops writing once
        // the server has closed the socket.
        for (int piece = 0; piece < 40 && socket.state() == QAbstractSocket::ConnectedState; ++piece) {
            socket.write("X-Padding-" + QByteArray::number(piece) + ": " + QByteArray(1000, 'a') + "\r\n");
            socket.flush();
            QTest::qWait(5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        // Cut unanswered: the server aborted without writing a single byte.
        QVERIFY(socket.readAll().isEmpty());
        QCOMPARE(httpGet(port, "/status").status, 200);
    }

    // Connections beyond the limit are closed unanswered; a freed place serves again.
    void connectionsBeyondTheLimit_areClosed()
    {
        Fixture f;
        const quint16 port = f.start();
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Fills every place with connections that send nothing; the test clock is not advanced
        // here, so no deadline frees them.
        for (int i = 0; i < BoundedTcpServer::MaxConnections; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
            QVERIFY(idle.back()->waitForConnected(5000));
        }
        // Refused once the listener has taken every idle connection; served again once one goes.
        QTRY_COMPARE(httpGet(port, "/status").status, 0);
        // Destroying one client socket frees a place once the server side sees the close; QTRY
        // retries until then.
        idle.pop_back();
        QTRY_COMPARE(httpGet(port, "/status").status, 200);
    }

    // Connections that never send a whole request are cut after a few seconds, so held
    // connections cannot starve the page until the idle limit; answered ones stay.
    void silentConnections_areCutSoABrowserGetsIn()
    {
        Fixture f;
        const quint16 port = f.start();
        const auto answered = connectedSocket(port);
        QVERIFY(answered);
        // One connection gets a full reply first; writing that reply clears its unanswered time,
        // so the deadline later spares it.
        answered->write("GET /status HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY(answered->bytesAvailable() > 0);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        // Starts at 1 so that, together with the answered connection, exactly MaxConnections are
        // open.
        for (int i = 1; i < BoundedTcpServer::MaxConnections; ++i) {
            held.push_back(connectedSocket(port));
            QVERIFY(held.back());
        }
        // A partial request on one held connection shows that bytes without a closing blank line
        // still count as unanswered.
        held.back()->write("GET /status HTTP/1.1\r\n");
        QTRY_COMPARE(httpGet(port, "/status").status, 0);
        // Moving the clock to RequestDeadlineMs + 1 (5001 ms) lets the once-a-second check close
        // every held connection; the answered one is still within IdleLimitMs and stays open.
        f.env.clock.advance(BoundedTcpServer::RequestDeadlineMs + 1);
        for (const auto &socket : held)
            QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(httpGet(port, "/status").status, 200);
        QCOMPARE(answered->state(), QAbstractSocket::ConnectedState);
    }

    void portInUse_isLoggedOnceAndNothingListens()
    {
        Fixture f;
        QTcpServer holder;
        // Port 0 lets the system choose; holding that port makes the listener's bind fail.
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        StatusSettings settings;
        settings.port = holder.serverPort();
        QVERIFY(!f.listener.start(settings));
        QCOMPARE(f.listener.port(), quint16(0));
        const QStringList lines = f.env.logMessages("KvLog.txt", "StatusPage");
        QCOMPARE(lines.size(), 1);
        // Only the prefix is compared, since the error text after it comes from the socket layer.
        QVERIFY2(lines.first().startsWith(QStringLiteral("Cannot listen on 127.0.0.1:%1: ").arg(settings.port)),
                 qPrintable(lines.first()));
    }

    void start_logsTheAddressAndPort_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost) << QStringLiteral("127.0.0.1:%1");
        QTest::newRow("IPv6, in brackets") << QHostAddress(QHostAddress::LocalHostIPv6) << QStringLiteral("[::1]:%1");
    }

    void start_logsTheAddressAndPort()
    {
        QFETCH(QHostAddress, address);
        QFETCH(QString, shown);
        // Skipped where ::1 is not available, so the IPv6 row does not fail on such machines.
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !hasIpv6Loopback())
            QSKIP("This machine has no IPv6 loopback address.");
        Fixture f;
        StatusSettings settings;
        settings.address = address;
        settings.port = freeTcpPort();
        QVERIFY(f.listener.start(settings));
        QCOMPARE(f.env.logMessages("KvLog.txt", "StatusPage"),
                 QStringList{QStringLiteral("Listening on ") + shown.arg(settings.port)});
    }

    void portZero_leavesThePageOff()
    {
        Fixture f;
        // Port 0 means disabled, so start returns false before any server is created and writes no
        // log line.
        QVERIFY(!f.listener.start(StatusSettings{}));
        QCOMPARE(f.listener.port(), quint16(0));
        QVERIFY(f.env.logMessages("KvLog.txt", "StatusPage").isEmpty());
    }

    void settings_readFromTheProgramsKey_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<QString>("expectedAddress");
        // A null QString marks a value left unwritten, so read falls back to its defaults.
        QTest::newRow("absent") << QString() << QString() << 0 << "127.0.0.1";
        QTest::newRow("port, default address") << "8081" << QString() << 8081 << "127.0.0.1";
        QTest::newRow("both") << "9000" << "0.0.0.0" << 9000 << "0.0.0.0";
        QTest::newRow("port out of range") << "70000" << QString() << 0 << "127.0.0.1";
        QTest::newRow("not a number") << "web" << QString() << 0 << "127.0.0.1";
        // An address that QHostAddress cannot parse is null, so the loopback default stays.
        QTest::newRow("bad address keeps loopback") << "8081" << "here" << 8081 << "127.0.0.1";
    }
    void settings_readFromTheProgramsKey()
    {
        QFETCH(QString, port);
        QFETCH(QString, address);
        QFETCH(int, expectedPort);
        QFETCH(QString, expectedAddress);
        TestEnvironment env;
        RegistryStore store;
        store.selectRoot();
        if (!port.isNull())
            store.write(SettingsKey, "StatusPort", port);
        if (!address.isNull())
            store.write(SettingsKey, "StatusAddress", address);
        const StatusSettings settings = StatusSettings::read(store, SettingsKey);
        QCOMPARE(int(settings.port), expectedPort);
        QCOMPARE(settings.address.toString(), expectedAddress);
    }

    void metricsText_writesFamiliesAndEscapedLabels()
    {
        MetricsText text;
        text.single("kestrova_fills_sent_total", MetricsText::Type::Counter, "Fill files sent today.", 4);
        text.family("kestrova_queue_files", MetricsText::Type::Gauge, "Files waiting per priority.");
        text.sample("kestrova_queue_files", 2, {{"priority", "1"}});
        // The label value holds a quote, a backslash and a newline, each escaped in the expected
        // line; 0.5 and 4 print without trailing zeros.
        text.sample("kestrova_queue_files", 0.5, {{"name", "a\"b\\c\nd"}});
        QCOMPARE(text.text(), QByteArray("# HELP kestrova_fills_sent_total Fill files sent today.\n"
                                         "# TYPE kestrova_fills_sent_total counter\n"
                                         "kestrova_fills_sent_total 4\n"
                                         "# HELP kestrova_queue_files Files waiting per priority.\n"
                                         "# TYPE kestrova_queue_files gauge\n"
                                         "kestrova_queue_files{priority=\"1\"} 2\n"
                                         "kestrova_queue_files{name=\"a\\\"b\\\\c\\nd\"} 0.5\n"));
    }
};

// QTEST_MAIN supplies main and an application object, whose event loop the socket waits and QTRY
// macros run.
QTEST_MAIN(StatusListenerTest)
#include "tst_statuslistener.moc"
