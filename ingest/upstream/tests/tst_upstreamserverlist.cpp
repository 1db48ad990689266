/*
 * Tests for the upstream server list: parsing one entry into a host and a port, keeping a
 * configured list, learning servers from a server's list, cutting oversized input, and restoring
 * learnt servers from stored text. Each test builds an UpstreamServerList whose log callback comes
 * from recorder(), so log lines land in the test's own log. Server lists are compared through
 * their text form, so each check also covers how a server is written back.
 */
#include "ingest/upstream/UpstreamServerList.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

// Turns servers into their text forms, keeping their order, so lists can be compared as plain
// strings.
QStringList texts(const QList<UpstreamServer> &servers)
{
    QStringList all;
    for (const UpstreamServer &server : servers)
        all << server.text();
    return all;
}

} // namespace

class UpstreamServerListTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so a test only sees the log lines its own list wrote.
    void init() { log.clear(); }

    // A row with an empty host expects the entry to be rejected, and its port is then ignored;
    // rows without a port expect the default 1000.
    void entry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("name and port") << "emwin.example.org:2211" << "emwin.example.org" << 2211;
        QTest::newRow("IPv4 and port") << " 192.0.2.10:1000 " << "192.0.2.10" << 1000;
        QTest::newRow("IPv4 alone") << "192.0.2.10" << "192.0.2.10" << 1000;
        QTest::newRow("bracketed IPv6 and port") << "[::1]:2211" << "::1" << 2211;
        QTest::newRow("bracketed IPv6 alone") << "[2001:db8::5]" << "2001:db8::5" << 1000;
        QTest::newRow("bare IPv6") << "2001:db8::5" << "2001:db8::5" << 1000;
        QTest::newRow("port 0") << "host:0" << "" << 0;
        QTest::newRow("port too large") << "host:65536" << "" << 0;
        QTest::newRow("port not a number") << "host:21a" << "" << 0;
        QTest::newRow("empty port") << "host:" << "" << 0;
        QTest::newRow("no host") << ":2211" << "" << 0;
        QTest::newRow("space in the name") << "em win:2211" << "" << 0;
        QTest::newRow("bracket not IPv6") << "[host]:2211" << "" << 0;
        QTest::newRow("bracket not closed") << "[::1:2211" << "" << 0;
        QTest::newRow("text after bracket") << "[::1]2211" << "" << 0;
        QTest::newRow("colons no IPv6") << "a:b:c" << "" << 0;
    }

    // Names, IPv4 and IPv6 addresses, with a port or the server's default; nothing else.
    void entry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<UpstreamServer> server = parseUpstreamServer(entry);
        QCOMPARE(server.has_value(), !host.isEmpty());
        if (!server)
            return;
        QCOMPARE(server->host, host);
        QCOMPARE(int(server->port), port);
        // Parsing a server's text gives the same text again, so "[::1]:2211" keeps its brackets
        // when written and read back.
        QCOMPARE(parseUpstreamServer(server->text())->text(), server->text());
    }

    void configured_keepsOrderAndLogsBadEntries()
    {
        UpstreamServerList list(recorder());
        // The empty entry between the two bars is skipped without a log line, "bad entry" is
        // logged once, and "B.EXAMPLE:2211" is dropped as a repeat of "b.example:2211" without a
        // log line.
        list.setConfigured(QStringLiteral("b.example:2211|[::1]:1000||bad entry|a.example|B.EXAMPLE:2211"));
        QCOMPARE(texts(list.configured()),
                 (QStringList{"b.example:2211", "[::1]:1000", "a.example:1000"}));
        QCOMPARE(log, QStringList{"Upstream: Servers: \"bad entry\" names no server, left out"});
    }

    // Learnt servers come after the configured ones, without repeating them, and a new list
    // replaces the last.
    void learnt_followConfigured()
    {
        UpstreamServerList list(recorder());
        list.setConfigured(QStringLiteral("a.example:2211"));
        // The configured "a.example:2211" and the second "c.example:1000" are dropped as repeats,
        // and "not a server" is dropped without logging, as the empty log at the end shows.
        QVERIFY(list.learn({"c.example:1000", "a.example:2211", "192.0.2.10", "c.example:1000", "not a server"}));
        QCOMPARE(texts(list.inOrder()), (QStringList{"a.example:2211", "c.example:1000", "192.0.2.10:1000"}));
        // learn returns false when the learnt list stays as it was; an empty list or one naming
        // only configured servers leaves the last learnt list in place.
        QVERIFY(!list.learn({"c.example:1000", "192.0.2.10"}));
        QVERIFY(!list.learn({}));
        QVERIFY(!list.learn({"a.example:2211"}));
        QCOMPARE(texts(list.learnt()), (QStringList{"c.example:1000", "192.0.2.10:1000"}));
        QVERIFY(list.learn({"[2001:db8::1]:2211"}));
        QCOMPARE(texts(list.learnt()), QStringList{"[2001:db8::1]:2211"});
        QCOMPARE(log, QStringList{});
    }

    // Thousands of entries, or entries of kilobytes, are cut to the bounds with one log line.
    void hugeLists_areCutWithOneLine()
    {
        UpstreamServerList list(recorder());
        // The first entry's host is 2000 characters long, so it is rejected and "h0.example"
        // becomes the first entry kept.
        QStringList entries{QString(2000, 'x') + ":1000"};
        for (int i = 0; i < 5000; ++i)
            entries << QStringLiteral("h%1.example:1000").arg(i);
        // The 7 counts entries already cut before this call; they are added to the count in the
        // single log line.
        QVERIFY(list.learn(entries, 7));
        QCOMPARE(list.learnt().size(), ServerListLimits::MaxLearnt);
        QCOMPARE(list.learnt().first().text(), QStringLiteral("h0.example:1000"));
        // The count is the one long entry, plus the names beyond MaxLearnt, plus the 7 passed in.
        QCOMPARE(log, QStringList{QStringLiteral("Upstream: Server list cut: %1 entries too many or too long")
                                      .arg(1 + 5000 - ServerListLimits::MaxLearnt + 7)});
    }

    // The store keeps the learnt servers in the form of the Servers value.
    void learntText_roundTrip()
    {
        UpstreamServerList list(recorder());
        list.learn({"c.example:1000", "[::1]:2211", "192.0.2.10"});
        QCOMPARE(list.learntText(), QStringLiteral("c.example:1000|[::1]:2211|192.0.2.10:1000"));
        UpstreamServerList restored(recorder());
        restored.setConfigured(QStringLiteral("[::1]:2211"));
        restored.restoreLearnt(list.learntText());
        QCOMPARE(texts(restored.inOrder()), (QStringList{"[::1]:2211", "c.example:1000", "192.0.2.10:1000"}));
        // Stored text of 100000 characters restores nothing, and the learnt list stays as it was.
        restored.restoreLearnt(QString(100000, 'y'));
        // "[::1]:2211" is configured here, so the learnt list leaves it out.
        QCOMPARE(texts(restored.learnt()), (QStringList{"c.example:1000", "192.0.2.10:1000"}));
    }

private:
    // Each log call becomes one entry, "source: message", in log.
    ReceiveLog recorder()
    {
        return [this](const QString &source, const QString &message) { log << source + ": " + message; };
    }

    QStringList log;
};

QTEST_GUILESS_MAIN(UpstreamServerListTest)
#include "tst_upstreamserverlist.moc"
