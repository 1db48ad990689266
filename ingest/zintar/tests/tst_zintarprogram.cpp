#include "common/RunMode.h"
#include "common/status/tests/HttpExchange.h"
#include "common/wire/FeedDatagram.h"
#include "common/wire/InvertBytes.h"
#include "ingest/receive/Receiver.h"
#include "ingest/upstream/UpstreamConnection.h"
#include "ingest/zintar/ZintarProgram.h"
#include "ingest/zintar/tests/ZintarStation.h"
#include "tests/support/FreePorts.h"
#include "tests/support/ReadOnlyStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include <optional>

using namespace quellmark;
using namespace quellmark::zintar;
using namespace quellmark::ingest;
using PacketStream::a;
using PacketStream::b;
using PacketStream::damaged;
using PacketStream::NameA;
using PacketStream::NameB;
using PacketStream::ProductA;
using PacketStream::ProductB;

namespace {

// The expected feed datagram: type I, the loss percent reported at that packet, its sequence
// number and the packet itself.
QByteArray datagram(int loss, int sequence, const QByteArray &packet)
{
    return FeedDatagram::build({'I', loss, sequence, packet});
}

QByteArray logon()
{
    // The logon Zintar must send first: client name, NM- with the station's identity, and V1,
    // byte-inverted as on the wire.
    return InvertBytes("ByteBlast Client|NM-" + ZintarStation::email().toLatin1() + "|V1");
}

QStringList knownServers(const ZintarProgram &program)
{
    // The known servers in their order, as text, so that whole lists can be compared.
    QStringList servers;
    for (const UpstreamServer &server : program.upstream().known)
        servers.append(server.text());
    return servers;
}

} // namespace

class ZintarProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { RunMode::setHeadless(false); }

    void upstreamStream_becomesProductFiles_andEveryGoodPacketAnIDatagramInOrder()
    {
        ZintarStation station;
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        // Waiting for the logon's full byte count ensures the whole logon has arrived before it is
        // compared.
        QVERIFY(station.upstream.waitForReceived(logon().size()));
        QCOMPARE(station.upstream.received(), logon());

        // The garbage ahead of the first packet and the damaged copy of a(2) must be skipped. The
        // good a(2) that follows still completes A.
        station.upstream.send("garbage" + a(1) + b(1) + damaged(a(2)) + a(2) + b(2) + a(3));

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameA)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        for (const auto &[name, bytes] : {std::pair{NameA, ProductA}, std::pair{NameB, ProductB}}) {
            QFile file(station.product(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            // Each file's modification time is the date the packets carry, not the time it was
            // written.
            QCOMPARE(QFileInfo(file).lastModified().toUTC(), PacketStream::sentAt());
        }
        // With hidden files included, the directory holds only the two finished products and
        // nothing partial.
        QCOMPARE(QDir(station.ingestPath()).entryList(QDir::Files | QDir::Hidden), (QStringList{NameB, NameA}));

        // Five good packets give five datagrams; the garbage and the damaged packet give none.
        QTRY_COMPARE_WITH_TIMEOUT(station.datagrams().size(), 5, 5000);
        // Sequence numbers count only forwarded packets, 1 to 5. Loss is damaged packets over
        // packets seen, rounded down. For a(2), one damaged packet in four seen gives 25; then 1
        // of 5 gives 20, and 1 of 6 gives 16.
        QCOMPARE(station.datagrams(), (QList<QByteArray>{datagram(0, 1, a(1)), datagram(0, 2, b(1)),
                                                         datagram(25, 3, a(2)), datagram(20, 4, b(2)),
                                                         datagram(16, 5, a(3))}));
        QCOMPARE(program.written().today(), 2);
        QCOMPARE(program.upstream().state, UpstreamState::Receiving);
        // The status line joins the server, the products written, the damaged count and the latest
        // loss figure.
        QCOMPARE(program.serviceStatus(),
                 "Receiving from " + station.upstream.entry() + ": 2 products written, 1 damaged packets, loss 16%");

        program.stop();
        // Stopping adds one more datagram after the five packets: the end-of-feed marker.
        QTRY_COMPARE_WITH_TIMEOUT(station.datagrams().size(), 6, 5000);
        QCOMPARE(station.datagrams().constLast(), FeedDatagram::endOfFeed());
        QCOMPARE(station.log("Zintar").constLast(), "Program Stopped");
    }

    void learntServers_surviveARestart_andServeWhenTheConfiguredOneIsGone_data()
    {
        QTest::addColumn<bool>("storeReadOnly");
        QTest::newRow("writable store") << false;
        QTest::newRow("read-only store, as a service's /etc") << true;
    }

    // The servers a list names are kept in the store, or in the state file where the store
    // cannot be written: the next run tries them when the configured ones fail.
    void learntServers_surviveARestart_andServeWhenTheConfiguredOneIsGone()
    {
        QFETCH(bool, storeReadOnly);
        ZintarStation station;
        // ReadOnlyStore makes the store file read-only. If holds() is false, the account can still
        // write it, so the row is skipped.
        std::optional<ReadOnlyStore> readOnly;
        if (storeReadOnly) {
            readOnly.emplace(station.env, station.storeText());
            if (!readOnly->holds())
                QSKIP("This account writes the store even when it is read-only.");
        }
        const QByteArray storeBefore = station.storeText();
        // The learnt server listens on IPv6 loopback, so its entry differs from the configured
        // one.
        StandInUpstream learnt{QHostAddress(QHostAddress::LocalHostIPv6)};
        {
            ZintarProgram program(station.env.programDir());
            QVERIFY(program.start());
            QVERIFY(station.upstream.waitForLink());
            // The list names the configured server and the new one. Only the new one is expected
            // as the learnt value.
            station.upstream.sendServerList({station.upstream.entry(), learnt.entry()});
            QTRY_COMPARE_WITH_TIMEOUT(knownServers(program), (QStringList{station.upstream.entry(), learnt.entry()}),
                                      5000);
        }
        // A store built on ZintarSettings::state reads the learnt value from wherever it was kept,
        // so both rows check the same value.
        const QString stored = RegistryStore(ZintarSettings::state(station.env.programDir()))
                                   .read(RegistryKeys::ZintarSettings, ZintarSettings::learntValue(), {});
        QCOMPARE(stored, learnt.entry());
        if (readOnly) {
            // With a read-only store, the store text is unchanged, ZtState.ini exists, and no
            // failure to store was logged.
            QCOMPARE(station.storeText(), storeBefore);
            QVERIFY(QFileInfo::exists(station.env.programDir() + QStringLiteral("/ZtState.ini")));
            QVERIFY(!station.log("Zintar").join(u'\n').contains(QStringLiteral("cannot be stored")));
        }

        // With the configured server gone, the next run can only receive through the learnt one.
        station.upstream.stopListening();
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        // Both servers are known right at start, before any list arrives, so they came from the
        // kept value.
        QCOMPARE(knownServers(program), (QStringList{station.upstream.entry(), learnt.entry()}));
        QVERIFY(learnt.waitForReceived(logon().size()));
        learnt.send(b(1) + b(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        QCOMPARE(program.upstream().server, learnt.entry());
    }

    void withoutServersOrIdentity_headless_namesTheValueAndTheStore_andDoesNotStart_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("text");
        QTest::newRow("Servers") << "Servers" << "No upstream servers are set";
        QTest::newRow("Email") << "Email" << "No logon identity is set";
    }
    void withoutServersOrIdentity_headless_namesTheValueAndTheStore_andDoesNotStart()
    {
        QFETCH(QString, missing);
        QFETCH(QString, text);
        ZintarStation station;
        // An empty value makes just this one setting missing; the station's other values stay set.
        RegistryStore().write(RegistryKeys::ZintarSettings, missing, "");
        RunMode::setHeadless(true);
        ZintarProgram program(station.env.programDir());
        QVERIFY(!program.start());
        // Headless, there is one message naming the value, its key and the store path, no prompt,
        // and no link to the upstream.
        QCOMPARE(station.env.messages.messages.size(), 1);
        const QString shown = station.env.messages.messages.constFirst().text;
        QVERIFY2(shown.startsWith(text), qPrintable(shown));
        QVERIFY2(shown.contains("\"" + missing + "\" under \"" + RegistryKeys::ZintarSettings + "\""), qPrintable(shown));
        QVERIFY2(shown.contains(RegistryStore::storePath()), qPrintable(shown));
        QCOMPARE(station.env.messages.inputPrompts.size(), 0);
        QCOMPARE(station.upstream.linksTaken(), 0);
    }

    void withoutServersAndIdentity_withAWindow_asksForThem_storesThem_andStarts()
    {
        ZintarStation station;
        RegistryStore().write(RegistryKeys::ZintarSettings, "Servers", "");
        RegistryStore().write(RegistryKeys::ZintarSettings, "Email", "");
        // The answers are queued in prompt order, servers first and then identity, matching
        // missingValue's order.
        station.env.messages.inputAnswers.enqueue(station.upstream.entry());
        station.env.messages.inputAnswers.enqueue(ZintarStation::email());
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        QCOMPARE(station.env.messages.inputPrompts.size(), 2);
        QVERIFY(station.env.messages.inputPrompts.at(0).contains("host:port"));
        QVERIFY(station.env.messages.inputPrompts.at(1).contains("e-mail"));
        QCOMPARE(RegistryStore().read(RegistryKeys::ZintarSettings, "Servers", {}), station.upstream.entry());
        QCOMPARE(RegistryStore().read(RegistryKeys::ZintarSettings, "Email", {}), ZintarStation::email());
        QVERIFY(station.upstream.waitForReceived(logon().size()));
        QCOMPARE(station.upstream.received(), logon());
    }

    void withAWindow_cancelledQuestion_doesNotStart()
    {
        ZintarStation station;
        // No answer is queued, so the one question, for Email, goes unanswered and start fails
        // before any link.
        RegistryStore().write(RegistryKeys::ZintarSettings, "Email", "");
        ZintarProgram program(station.env.programDir());
        QVERIFY(!program.start());
        QCOMPARE(station.env.messages.inputPrompts.size(), 1);
        QCOMPARE(station.upstream.linksTaken(), 0);
    }

    void statusPage_andMetrics_showTheUpstreamAndWhatCameIn()
    {
        ZintarStation station;
        // A free StatusPort turns on the status server.
        RegistryStore().write(RegistryKeys::ZintarSettings, "StatusPort", QString::number(freeTcpPort()));
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        QVERIFY(program.statusPort() != 0);
        QVERIFY(station.upstream.waitForLink());
        // b(1), a damaged a(1) and b(2) make three packets with one damaged. That gives loss 33,
        // two datagrams and only product B.
        station.upstream.send(b(1) + damaged(a(1)) + b(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);

        const QJsonObject status = httpGet(program.statusPort(), "/status").json();
        QCOMPARE(status["program"].toString(), "Zintar");
        const QJsonObject upstream = status["upstream"].toObject();
        QCOMPARE(upstream["server"].toString(), station.upstream.entry());
        QCOMPARE(upstream["state"].toString(), "Receiving");
        QCOMPARE(upstream["identity"].toString(), ZintarStation::email());
        QCOMPARE(upstream["servers"].toArray().at(0).toString(), station.upstream.entry());
        QCOMPARE(status["productsWritten"].toInt(), 1);
        QCOMPARE(status["lossPercent"].toInt(), 33);
        QCOMPARE(status["feed"].toObject()["datagramsSent"].toInt(), 2);
        const QByteArray metrics = httpGet(program.statusPort(), "/metrics").body;
        // linesMissing returns the expected lines that were not found, so an empty list means all
        // are present. Only the configured server is known, hence servers 1.
        QCOMPARE(linesMissing(metrics, {"zintar_products_written_total 1", "zintar_damaged_packets_total 1",
                                        "zintar_loss_percent 33", "zintar_upstream_receiving 1",
                                        "zintar_upstream_servers 1", "zintar_feed_datagrams_total 2"}),
                 QByteArrayList{});
    }

    // The page as a browser shows it: the upstream, the counts, the product coming in and the plots.
    void statusPage_rendersTheFiguresInABrowser()
    {
        if (!browserInstalled())
            QSKIP("Chromium is not installed: the page is not rendered (apt-get install chromium)");
        ZintarStation station;
        ZintarProgram program(station.env.programDir());
        QVERIFY(program.start());
        QVERIFY(station.upstream.waitForLink());
        station.upstream.send(b(1) + b(2) + damaged(a(1)) + a(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        // A damaged a(1) and a good a(2) leave A in assembly with one block of three, shown on the
        // page as 1/3.
        QTRY_COMPARE_WITH_TIMEOUT(program.receiver().inAssembly().size(), 1, 5000);

        const QByteArray dom = renderedPage(IngestStatus(program, ZintarProgram::title()), "zintar-status.png");
        QVERIFY2(dom.contains("data-refreshed=\"1\""), dom.constData());
        QVERIFY(dom.contains("<th>Server</th><td class=\"\">" + station.upstream.entry().toLatin1() + "</td>"));
        QVERIFY(dom.contains("<th>State</th><td class=\"\">Receiving</td>"));
        QVERIFY(dom.contains("<th>Logon identity</th><td class=\"\">" + ZintarStation::email().toLatin1() + "</td>"));
        QVERIFY(dom.contains("<th>Damaged packets</th><td class=\"number\">1</td>"));
        QVERIFY(dom.contains("<td class=\"\">" + NameA.toLatin1() + "</td><td class=\"\">1/3</td>"));
        QVERIFY(dom.contains("<td class=\"\">" + NameB.toLatin1() + "</td>"));
        // Each plot is found by its data-series attribute.
        for (const char *series : {"packets", "loss"})
            QVERIFY2(dom.contains(QByteArray("data-series=\"") + series + "\""), series);
    }
};

QTEST_GUILESS_MAIN(ZintarProgramTest)
#include "tst_zintarprogram.moc"
