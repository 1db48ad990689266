/*
 * Tests DrumlakeProgram in-process against a DrumlakeStation, where bytes written to a
 * pseudo-terminal become product files, S datagrams on a loopback socket and log lines. The tests
 * cover forwarding order and loss digits, and silence with packet host off. They also retry a
 * missing and then a lost device on the test clock, and check the status page, metrics and browser
 * rendering.
 */
#include "common/status/tests/HttpExchange.h"
#include "common/wire/FeedDatagram.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"
#include "ingest/drumlake/tests/DrumlakeStation.h"
#include "ingest/receive/Receiver.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

using namespace quellmark;
using namespace quellmark::drumlake;
using namespace quellmark::ingest;
using PacketStream::a;
using PacketStream::b;
using PacketStream::damaged;
using PacketStream::NameA;
using PacketStream::NameB;
using PacketStream::ProductA;
using PacketStream::ProductB;

namespace {

// A packet of a product named FILLFILE.TXT. It is forwarded like any good packet, yet the
// directory listing check expects no file for it.
QByteArray fill()
{
    return PacketStream::packet(QStringLiteral("FILLFILE.TXT"), "fill", 1);
}

// The S datagram expected for packet, carrying the given loss digits and sequence number.
QByteArray datagram(int loss, int sequence, const QByteArray &packet)
{
    return FeedDatagram::build({'S', loss, sequence, packet});
}

} // namespace

class DrumlakeProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void line_becomesProductFiles_andEveryGoodPacketAnSDatagramInOrder()
    {
        DrumlakeStation station;
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        QVERIFY(program.port().isOpen());

        // Noise before, between and after packets is skipped. The damaged a(2) is followed by a
        // good a(2), so product A still completes.
        station.send("line noise" + a(1) + b(1) + damaged(a(2)) + a(2) + "\x7f\x01" + b(2) + a(3) + fill());

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameA)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        for (const auto &[name, bytes] : {std::pair{NameA, ProductA}, std::pair{NameB, ProductB}}) {
            QFile file(station.product(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            QCOMPARE(QFileInfo(file).lastModified().toUTC(), PacketStream::sentAt());
        }
        // Only the two products appear, in QDir's default name order; nothing else, the fill
        // included, is written.
        QCOMPARE(QDir(station.ingestPath()).entryList(QDir::Files | QDir::Hidden), (QStringList{NameB, NameA}));
        QVERIFY(station.log("Receive").contains("Damaged packet ZFPOAXNE.TXT 2/3 checksum"));

        // Loss digits: the damaged frame counts among the frames seen so far.
        QTRY_COMPARE_WITH_TIMEOUT(station.datagrams().size(), 6, 5000);
        // Loss digits are damaged frames over frames seen, truncated. At the good a(2), four
        // frames have come and one is damaged, so 1*100/4 = 25; then 1/5 = 20, 1/6 = 16 and 1/7 =
        // 14. The damaged frame gets no datagram, and the sequence runs 1 to 6 without a gap.
        QCOMPARE(station.datagrams(), (QList<QByteArray>{datagram(0, 1, a(1)), datagram(0, 2, b(1)),
                                                         datagram(25, 3, a(2)), datagram(20, 4, b(2)),
                                                         datagram(16, 5, a(3)), datagram(14, 6, fill())}));
        QCOMPARE(program.receiver().counts().damagedPackets, 1);
        QCOMPARE(program.written().today(), 2);

        // Stopping sends one more datagram, the end of feed.
        program.stop();
        QTRY_COMPARE_WITH_TIMEOUT(station.datagrams().size(), 7, 5000);
        QCOMPARE(station.datagrams().constLast(), FeedDatagram::endOfFeed());
        QCOMPARE(station.log("Drumlake").constLast(), "Program Stopped");
    }

    void packetHostOff_sendsNoDatagram()
    {
        DrumlakeStation station;
        // Written after the station's settings and before the program reads them at start.
        RegistryStore().write(RegistryKeys::DrumlakeSettings, "PacketHost", "False");
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        station.send(b(1) + b(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        program.stop();
        // A marker sent after the stop arrives first: nothing came from the program before it.
        QUdpSocket marker;
        QCOMPARE(marker.writeDatagram("marker", QHostAddress::LocalHost, station.server.localPort()), 6);
        QTRY_VERIFY(!station.datagrams().isEmpty());
        QCOMPARE(station.datagrams(), QList<QByteArray>{"marker"});
    }

    void missingPort_isTriedAgain_asIsALostOne_withOneLineEach()
    {
        DrumlakeStation station;
        const QString device = station.env.path("receiver");
        // COM2 now names a path where nothing exists yet, so the first open fails.
        RegistryStore().write(RegistryKeys::HalvanePorts, "COM2", device);
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        QVERIFY(!program.port().isOpen());
        // Three failed retries add no log line, because fail() logs only when not already
        // retrying.
        station.env.clock.advance(ReceivePort::RetryMs * 3);
        QCOMPARE(station.log("ComPort").size(), 1);
        QVERIFY2(station.log("ComPort").constFirst().startsWith("Unable to open Com Port # 2 (" + device + "): "),
                 qPrintable(station.log("ComPort").constFirst()));
        QVERIFY(station.log("ComPort").constFirst().endsWith("; trying again every 2 seconds."));
        QVERIFY(program.serviceStatus().endsWith(", retrying"));

        // Linking the path to the far end makes the next retry succeed.
        QVERIFY(QFile::link(station.line.farEnd, device));
        station.env.clock.advance(ReceivePort::RetryMs);
        QVERIFY(program.port().isOpen());
        QCOMPARE(station.log("ComPort").constLast(), "Com Port # 2 (" + device + ") opened again for receive.");

        station.line.stop();
        // Stopping the line raises an error that arrives through the queued connection, hence the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!program.port().isOpen(), 5000);
        station.env.clock.advance(ReceivePort::RetryMs * 3);
        // By now there are three lines: the first failure, the reopening and the loss. The retries
        // after the loss stay silent.
        QCOMPARE(station.log("ComPort").size(), 3);
        QVERIFY(station.log("ComPort").at(2).startsWith("Lost Com Port # 2 (" + device + "): "));

        station.line.start();
        station.env.clock.advance(ReceivePort::RetryMs);
        QVERIFY(program.port().isOpen());
        QCOMPARE(station.log("ComPort").size(), 4);
        QCOMPARE(station.log("ComPort").constLast(), "Com Port # 2 (" + device + ") opened again for receive.");
        station.send(b(1) + b(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
    }

    void statusPage_andMetrics_countWhatCameIn()
    {
        DrumlakeStation station;
        // A free TCP port for the status server, so the page can be fetched over HTTP.
        RegistryStore().write(RegistryKeys::DrumlakeSettings, "StatusPort", QString::number(freeTcpPort()));
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        QVERIFY(program.statusPort() != 0);
        station.send(b(1) + damaged(a(1)) + b(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);

        const QJsonObject status = httpGet(program.statusPort(), "/status").json();
        QCOMPARE(status["program"].toString(), "Drumlake");
        QCOMPARE(status["line"].toObject()["device"].toString(), station.line.farEnd);
        // Three frames with one damaged give 1*100/3, which truncates to 33.
        QCOMPARE(status["productsWritten"].toInt(), 1);
        QCOMPARE(status["damagedPackets"].toInt(), 1);
        QCOMPARE(status["lossPercent"].toInt(), 33);
        QCOMPARE(status["lastProducts"].toArray().at(0).toObject()["name"].toString(), NameB);
        const QByteArray metrics = httpGet(program.statusPort(), "/metrics").body;
        // Three frames of 1116 bytes each came in, and the byte count includes the damaged one.
        QCOMPARE(linesMissing(metrics, {"drumlake_products_written_total 1", "drumlake_damaged_packets_total 1",
                                        "drumlake_loss_percent 33",
                                        "drumlake_bytes_received_total " + QByteArray::number(3 * 1116),
                                        "drumlake_line_open 1"}),
                 QByteArrayList{});
        QVERIFY(program.serviceStatus().contains("1 products written, 1 damaged packets, loss 33%"));
    }

    // The page as a browser shows it: the line, the counts, the product coming in and the plots.
    void statusPage_rendersTheFiguresInABrowser()
    {
        if (!browserInstalled())
            QSKIP("Chromium is not installed: the page is not rendered (apt-get install chromium)");
        DrumlakeStation station;
        DrumlakeProgram program(station.env.programDir());
        QVERIFY(program.start());
        station.send(b(1) + b(2) + damaged(a(1)) + a(2));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(station.product(NameB)), 10000);
        // Waits until product A, with only a(2) good, is the one product in assembly; the page
        // shows it as 1/3.
        QTRY_COMPARE_WITH_TIMEOUT(program.receiver().inAssembly().size(), 1, 5000);

        const QByteArray dom = renderedPage(IngestStatus(program, DrumlakeProgram::title()), "drumlake-status.png");
        QVERIFY2(dom.contains("data-refreshed=\"1\""), dom.constData());
        QVERIFY(dom.contains("<th>State</th><td class=\"\">Open</td>"));
        QVERIFY(dom.contains("<th>Damaged packets</th><td class=\"number\">1</td>"));
        // Four frames with one damaged give 1*100/4 = 25.
        QVERIFY(dom.contains("<th>Loss (%)</th><td class=\"number\">25</td>"));
        QVERIFY(dom.contains("<td class=\"\">" + NameA.toLatin1() + "</td><td class=\"\">1/3</td>"));
        QVERIFY(dom.contains("<td class=\"\">" + NameB.toLatin1() + "</td>"));
        for (const char *series : {"products", "loss"})
            QVERIFY2(dom.contains(QByteArray("data-series=\"") + series + "\""), series);
    }
};

QTEST_GUILESS_MAIN(DrumlakeProgramTest)
#include "tst_drumlakeprogram.moc"
