/*
 * Checks how ServerLists turns its two lists into the message sent to clients, and how an update
 * text replaces them. Each built message goes through InvertBytes before it is compared with
 * readable text. In that text the servers sit between /ServerList/ and \ServerList\, each followed
 * by a bar. The satellites sit between /SatServers/ and \SatServers\, each followed by a plus. The
 * data-driven test starts every row from one server and one old satellite, so each row shows which
 * list the update replaced and which it left alone.
 */
#include "common/wire/InvertBytes.h"
#include "server/clients/ServerLists.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

class ServerListsTest : public QObject
{
    Q_OBJECT

private slots:
    // A bar follows every server, including the last one, and an empty satellite list still gets
    // its own pair of markers.
    void message_builtInServers_listsEachWithBarAndEmptySatellites()
    {
        TestEnvironment env;
        ServerLists lists;
        lists.setServers({"192.0.2.10", "192.0.2.11", "198.51.100.10", "203.0.113.10"});
        QCOMPARE(InvertBytes(lists.BuildServerListMessage()),
                 QByteArray("/ServerList/192.0.2.10|192.0.2.11|198.51.100.10|203.0.113.10|\\ServerList\\"
                            "/SatServers/\\SatServers\\"));
    }

    // With nothing set, the message still carries both marker pairs, so clients always find both
    // sections.
    void message_emptyLists_keepBothMarkerPairs()
    {
        ServerLists lists;
        QCOMPARE(InvertBytes(lists.BuildServerListMessage()),
                 QByteArray("/ServerList/\\ServerList\\/SatServers/\\SatServers\\"));
    }

    void update_replacesListsAsTheTextSays_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<QStringList>("satellites");
        // This is the satellite list each row starts from, so a row that expects it back shows
        // that the satellites were kept.
        const QStringList before = {"sat.old:1000"};
        QTest::newRow("two servers, satellites kept")
            << QByteArray("ServerList|a.example:1000|b.example:2000|") << QStringList{"a.example:1000", "b.example:2000"}
            << before;
        QTest::newRow("one server, two satellites")
            << QByteArray("ServerList|a.example:1000|/SatServers/s1.example:1000+s2.example:1000+")
            << QStringList{"a.example:1000"} << QStringList{"s1.example:1000", "s2.example:1000"};
        // Only entries that end in a bar are taken, so the trailing "b.example:2000" is dropped.
        QTest::newRow("last server lacks its bar")
            << QByteArray("ServerList|a.example:1000|b.example:2000") << QStringList{"a.example:1000"} << before;
        // Satellites need their trailing plus in the same way, so "s2" is dropped and only "s1" is
        // left.
        QTest::newRow("last satellite lacks its plus")
            << QByteArray("ServerList|a|/SatServers/s1+s2") << QStringList{"a"} << QStringList{"s1"};
        // Two bars in a row give an empty entry, and it stays in the list.
        QTest::newRow("empty entry") << QByteArray("ServerList||b|") << QStringList{"", "b"} << before;
        // A bare "ServerList|" empties the servers, and without a /SatServers/ part the satellites
        // are left unchanged.
        QTest::newRow("no bar at all") << QByteArray("ServerList|") << QStringList{} << before;
        // A /SatServers/ part with no entries after it empties the satellite list.
        QTest::newRow("satellites emptied") << QByteArray("ServerList|a|/SatServers/") << QStringList{"a"}
                                            << QStringList{};
    }
    void update_replacesListsAsTheTextSays()
    {
        QFETCH(QByteArray, update);
        QFETCH(QStringList, servers);
        QFETCH(QStringList, satellites);
        ServerLists lists;
        lists.setServers({"192.0.2.10"});
        // The model is set directly here, so that each row's expected satellites show whether
        // applyUpdate replaced this list.
        lists.SatServerList.setStringList({"sat.old:1000"});
        lists.applyUpdate(update);
        QCOMPARE(lists.servers(), servers);
        QCOMPARE(lists.satelliteServers(), satellites);
    }

    // An update feeds straight into the next message, and each entry keeps its separator in the
    // output.
    void update_thenMessage_carriesNewEntries()
    {
        ServerLists lists;
        lists.applyUpdate("ServerList|a.example:1000|/SatServers/s1.example:1000+s2.example:1000+");
        QCOMPARE(InvertBytes(lists.BuildServerListMessage()),
                 QByteArray("/ServerList/a.example:1000|\\ServerList\\/SatServers/s1.example:1000+s2.example:1000+"
                            "\\SatServers\\"));
    }
};

QTEST_GUILESS_MAIN(ServerListsTest)
#include "tst_serverlists.moc"
