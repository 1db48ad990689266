/*
 * Tests UpstreamStream, which takes byte-inverted input, hands the un-inverted stream on whole and
 * takes out each server list message it finds. makeStream wires both callbacks into the test's
 * fields plain, lists and cuts. Each stream is fed in pieces of several sizes, so markers and
 * entries are split across calls. A second test feeds ten megabytes that never close a list, and
 * checks that the buffered bytes stay within the list limits and that the list that finally closes
 * is cut and counted.
 */
#include "common/wire/InvertBytes.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/upstream/UpstreamServer.h"
#include "ingest/upstream/UpstreamStream.h"
#include "server/clients/ServerLists.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::ingest;

// Lets QFETCH and addColumn use a list of entry lists as a data column.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// The server list message as our server sends it, before its inversion.
QByteArray listMessage(const QStringList &servers, const QStringList &satellites = {})
{
    // The result is the plain form, and split inverts it again before feeding.
    pellador::ServerLists lists;
    lists.setServers(servers);
    lists.SatServerList.setStringList(satellites);
    return InvertBytes(lists.BuildServerListMessage());
}

// A 3000-byte text packet numbered n, used to put frames around the list messages.
QByteArray packet(qint32 n)
{
    return PacketStream::packet(QStringLiteral("ZFPOAXNE.TXT"), PacketStream::text(3000), n);
}

} // namespace

class UpstreamStreamTest : public QObject
{
    Q_OBJECT

private slots:
    // Also called by split before each piece size, so the captures start empty for each run.
    void init()
    {
        plain.clear();
        lists.clear();
        cuts.clear();
    }

    void split_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QStringList>>("expected");
        // The satellite names are part of the message but do not appear in the entries taken out.
        const QByteArray two = listMessage({"192.0.2.10:1000", "[::1]:2211"}, {"sat1", "sat2"});
        QTest::newRow("between packets")
            << packet(1) + two + packet(2) + listMessage({"b.example"}) + packet(3)
            << QList<QStringList>{{"192.0.2.10:1000", "[::1]:2211"}, {"b.example"}};
        // An empty list still gives one message, with no entries.
        QTest::newRow("empty list") << listMessage({}) << QList<QStringList>{{}};
        // Only entries ended by a bar are kept, so "b:2" is lost.
        QTest::newRow("last entry without its bar")
            << QByteArray("/ServerList/a:1|b:2\\ServerList\\") << QList<QStringList>{{"a:1"}};
        QTest::newRow("marker after a slash") << QByteArray("//ServerList/a:1|\\ServerList\\")
                                              << QList<QStringList>{{"a:1"}};
        // A frame inside an unfinished list ends it, so only the later complete list is taken.
        QTest::newRow("cut by a frame")
            << QByteArray("/ServerList/a:1|b:2") + packet(1) + two << QList<QStringList>{{"192.0.2.10:1000", "[::1]:2211"}};
        // A closing marker with the wrong case does not close the list, and only the list after it
        // is taken.
        QTest::newRow("wrong closing") << QByteArray("/ServerList/a:1|\\ServerLisT\\/ServerList/c:3|\\ServerList\\")
                                       << QList<QStringList>{{"c:3"}};
        QTest::newRow("noise only") << QByteArray("ServerList|a:1|/Server List/") << QList<QStringList>{};
    }

    // Lists are taken out in any piece size; the stream goes on whole and un-inverted.
    void split()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QStringList>, expected);
        // "/ServerList/" is 12 bytes, so pieces of 11 and 12 split it at different places, and
        // pieces of 1 split every marker.
        for (const qsizetype piece : {qsizetype(1), qsizetype(5), qsizetype(11), qsizetype(12), stream.size()}) {
            init();
            UpstreamStream upstream = makeStream();
            const QByteArray inverted = InvertBytes(stream);
            for (qsizetype at = 0; at < inverted.size(); at += piece)
                upstream.feed(inverted.mid(at, piece));
            // List messages are passed on too, so the plain output equals the whole stream.
            QCOMPARE(plain, stream);
            QCOMPARE(lists, expected);
        }
    }

    // Ten megabytes without a frame or a list end cost the reader no more than its bounds,
    // and the list that finally ends keeps the first entries and counts the rest.
    void hugeInput_staysBounded_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("repeated");
        QTest::newRow("garbage") << QByteArray() << QByteArray("garbage /ServerLis");
        QTest::newRow("thousands of entries") << QByteArray("/ServerList/") << QByteArray("h.example:1000|");
        QTest::newRow("one endless entry") << QByteArray("/ServerList/") << QByteArray("kilobytes-");
    }

    void hugeInput_staysBounded()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, repeated);
        UpstreamStream upstream = makeStream();
        upstream.feed(InvertBytes(head));
        // About 64 KiB of repeats per feed, e.g. 65536 / 15 = 4369 copies of "h.example:1000|".
        const QByteArray chunk = InvertBytes(repeated.repeated(65536 / repeated.size()));
        // Room for MaxLearnt + 1 entries of the longest allowed length.
        const qsizetype bound = (ServerListLimits::MaxLearnt + 1) * ServerListLimits::MaxEntryLength;
        qsizetype fed = 0;
        qsizetype keptAtMost = 0;
        while (fed < 10 * 1024 * 1024) {
            upstream.feed(chunk);
            fed += chunk.size();
            keptAtMost = std::max(keptAtMost, upstream.buffered());
            // Only the stream's own buffer is measured, so the test's copy of the output is
            // dropped each round.
            plain.clear();
        }
        QVERIFY2(keptAtMost <= bound, qPrintable(QString::number(keptAtMost)));
        upstream.feed(InvertBytes("|\\ServerList\\"));
        // Without an opening marker, the closing marker alone gives no list.
        if (head.isEmpty()) {
            QCOMPARE(lists.size(), 0);
            return;
        }
        QCOMPARE(lists.size(), 1);
        QVERIFY(lists.first().size() <= ServerListLimits::MaxLearnt);
        // The entries beyond the limit are counted in the message's cut.
        QVERIFY(cuts.first() > 0);
        QCOMPARE(upstream.buffered(), 0);
    }

private:
    UpstreamStream makeStream()
    {
        return UpstreamStream([this](const QByteArray &bytes) { plain += bytes; },
                              [this](const ServerListMessage &message) {
                                  lists << message.entries;
                                  cuts << message.cut;
                              });
    }

    QByteArray plain;
    QList<QStringList> lists;
    QList<qsizetype> cuts;
};

QTEST_GUILESS_MAIN(UpstreamStreamTest)
#include "tst_upstreamstream.moc"
