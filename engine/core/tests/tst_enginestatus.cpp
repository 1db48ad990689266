/*
 * Checks what the engine's status service reports (the JSON object from status(), the one-line
 * summary() and the text-format metrics()) against an engine whose queues and daily statistics are
 * filled by hand in BusyEngine. The later tests start a real engine so the HTTP listener can be
 * reached on a free TCP port and shut down again. They also render the page in a browser when one
 * is installed. Each test builds its own TestEnvironment, so registry settings and the clock never
 * carry over from one test to the next.
 */
#include "engine/core/Engine.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/tests/FakeEngineWindow.h"
#include "tests/support/FreePorts.h"
#include "common/status/tests/HttpExchange.h"
#include "engine/core/MainTick.h"
#include "engine/queues/QueueState.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RegistryKeys.h"
#include "common/RegistryStore.h"
#include "engine/config/SettingNames.h"
#include "tests/support/TestEnvironment.h"
#include "engine/queues/TransmitStatistics.h"

#include <QJsonArray>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class EngineStatusTest : public QObject
{
    Q_OBJECT

private:
    // Files in priorities 1, 3 and 7, a file of priority 3 at block 3 of 7, and the day's counts.
    struct BusyEngine
    {
        // Queue indexes are zero-based, while the status reports priorities one-based: index 0 is
        // priority 1, index 2 is priority 3 and index 6 is priority 7.
        BusyEngine()
        {
            QueueState &queues = engine.queues();
            queues.append(0, "ALERT.TXT");
            queues.append(0, "ALERT2.TXT");
            queues.append(2, "FORECAST.TXT");
            for (const char *name : {"OBS1.TXT", "OBS2.TXT", "OBS3.TXT"})
                queues.append(6, name);
            queues.setSending(2, {"WARNING.TXT", 3, 7});
            TransmitStatistics &statistics = engine.statistics();
            // Five files started at priority 1, each with one 1116-byte packet, give 5 × 1116 =
            // 5580 bytes sent today.
            for (int file = 0; file < 5; ++file) {
                statistics.fileStarted(0, 0);
                statistics.packetSent(1116);
            }
            // Four more files at priority 3 bring filesSentToday to 5 + 4 = 9. No bytes are
            // counted for these.
            for (int file = 0; file < 4; ++file)
                statistics.fileStarted(2, 0);
            statistics.queueLengthSeen(6, 9);
            statistics.fillInserted();
            statistics.fillInserted();
            // 3000 bytes in and 1000 out give the compression ratio of 3.0 that the tests expect.
            statistics.countCompression(3000, 1000);
            // An identification interval of 12 becomes minutesToIdentification 12. An up time of 0
            // is what the tests expect to show as the "unlimited" transmit phase.
            engine.setupForm().setText(Setting::CWIDTime, "12");
            engine.setupForm().setText(Setting::ComBaud, "1200");
            engine.setupForm().setText(Setting::TxUpTime, "0");
        }

        // Members are initialised in declaration order. The environment must exist before the
        // engine that uses its program directory and error sink, and the engine before the
        // EngineStatus that refers to it.
        TestEnvironment env;
        Engine engine{env.programDir(), &env.errors, std::make_unique<RecordingComPort>()};
        EngineStatus status{engine};
    };

private slots:
    void status_queuesAndSending()
    {
        BusyEngine f;
        const QJsonObject status = f.status.status();
        QCOMPARE(status["program"].toString(), "Kestrova");
        const QJsonArray queues = status["queues"].toArray();
        // All ten priorities are listed, empty ones included, each with its file count.
        QCOMPARE(queues.size(), 10);
        const QList<int> files = {2, 0, 1, 0, 0, 0, 3, 0, 0, 0};
        for (int index = 0; index < 10; ++index) {
            QCOMPARE(queues[index]["priority"].toInt(), index + 1);
            QCOMPARE(queues[index]["files"].toInt(), files[index]);
        }
        QCOMPARE(queues[0]["filesSentToday"].toInt(), 5);
        QCOMPARE(queues[2]["filesSentToday"].toInt(), 4);
        QCOMPARE(queues[6]["maxLengthToday"].toInt(), 9);
        QVERIFY(queues[0]["sending"].isNull());
        // The per-queue sending object leaves out the priority. Only the top-level "sending"
        // object adds it.
        QCOMPARE(queues[2]["sending"].toObject(),
                 (QJsonObject{{"file", "WARNING.TXT"}, {"block", 3}, {"totalBlocks", 7}}));
        QCOMPARE(status["sending"].toObject(),
                 (QJsonObject{{"file", "WARNING.TXT"}, {"block", 3}, {"totalBlocks", 7}, {"priority", 3}}));
    }

    // The block on air, or the identification over it, as the status page and the
    // systemd status line give it.
    void onAir_inTheStatusAndTheSummary()
    {
        BusyEngine f;
        // setSending in the fixture does not put anything on air, so onAir stays null and the
        // summary shows only the port trouble and the throughput.
        QCOMPARE(f.status.status()["onAir"], QJsonValue(QJsonValue::Null));
        QCOMPARE(f.status.summary(), "No Com Port Open, Throughput = 3600 BPS");

        f.engine.queues().putOnAir(2, "WARNING.TXT", 3, 7);
        QCOMPARE(f.status.status()["onAir"].toObject(),
                 (QJsonObject{{"priority", 3}, {"file", "WARNING.TXT"}, {"block", 3}, {"totalBlocks", 7},
                              {"lineBreak", "none"}}));
        QCOMPARE(f.status.summary(), "No Com Port Open, WARNING.TXT, block 3 of 7, Throughput = 3600 BPS");

        // With a station-ID line break, the summary shows "Station ID" in place of the file and
        // block.
        f.engine.queues().setLineBreak(LineBreak::StationId);
        QCOMPARE(f.status.status()["onAir"].toObject()["lineBreak"].toString(), "stationId");
        QCOMPARE(f.status.summary(), "No Com Port Open, Station ID, Throughput = 3600 BPS");
        QCOMPARE(f.status.status()["portTrouble"].toString(), "No Com Port Open");
    }

    // Checks the day's totals and settings worked out in BusyEngine. With no port open every port
    // flag is false.
    void status_statisticsPortAndFeed()
    {
        BusyEngine f;
        const QJsonObject status = f.status.status();
        QCOMPARE(status["filesSentToday"].toInt(), 9);
        QCOMPARE(status["fillsSentToday"].toInt(), 2);
        QCOMPARE(status["bytesSentToday"].toInt(), 5580);
        QCOMPARE(status["feedDatagramsSent"].toInt(), 0);
        QCOMPARE(status["transmitCycle"].toObject(), (QJsonObject{{"phase", "unlimited"}, {"secondsLeft", QJsonValue::Null}}));
        QCOMPARE(status["compressionRatio"].toDouble(), 3.0);
        QCOMPARE(status["throughputBitsPerSecond"].toInteger(), 3600); // 1200 baud, 3:1
        QCOMPARE(status["port"].toObject(),
                 (QJsonObject{{"open", false}, {"keyed", false}, {"reopening", false}, {"paused", false}}));
        QCOMPARE(status["packetHost"].toBool(), false);
        QCOMPARE(status["feedSequence"].toInt(), f.engine.mainTick().feedSequence());
        QCOMPARE(status["minutesToIdentification"].toDouble(), 12.0);
    }

    void metrics_sameFiguresInTextFormat()
    {
        BusyEngine f;
        const QByteArray metrics = f.status.metrics();
        // linesMissing returns the expected lines that do not appear in the text, so an empty list
        // means all of them were found.
        QCOMPARE(linesMissing(metrics, {
                 "# TYPE kestrova_queue_files gauge",
                 "kestrova_queue_files{priority=\"1\"} 2",
                 "kestrova_queue_files{priority=\"3\"} 1",
                 "kestrova_queue_files{priority=\"7\"} 3",
                 "kestrova_queue_files{priority=\"10\"} 0",
                 "kestrova_files_sent_today{priority=\"3\"} 4",
                 "kestrova_fills_sent_today 2",
                 "kestrova_bytes_sent_today 5580",
                 "kestrova_feed_datagrams_sent_total 0",
                 "kestrova_throughput_bits_per_second 3600",
                 "kestrova_compression_ratio 3",
                 "kestrova_port_open 0",
                 "kestrova_port_keyed 0",
                 "kestrova_transmit_paused 0",
                 "kestrova_identification_due_minutes 12",
                 }),
                 QByteArrayList());
        // Exactly one queue-file line per priority, ten in all, alongside the TYPE line.
        const QByteArrayList lines = metrics.split('\n');
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const QByteArray &line) { return line.startsWith("kestrova_queue_files{"); }),
                 10);
    }

    // The listener starts with the engine on the configured port, shows the open, keyed
    // port, and closes at shutdown.
    void startAndStop_openAndCloseThePage()
    {
        TestEnvironment env;
        const quint16 port = freeTcpPort();
        {
            // The settings are written and the store released before the Engine is built, so the
            // engine finds them when it starts.
            RegistryStore store;
            store.selectRoot();
            store.write(RegistryKeys::KestrovaSettings, "StatusPort", QString::number(port));
            store.write(RegistryKeys::KestrovaSettings, "TxUpTime", "5");
        }
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        env.clock.advance(300); // the key-up delay of the port
        // Once started, the engine reports the port it is listening on.
        QCOMPARE(engine.statusPort(), port);

        const HttpReply reply = httpGet(port, "/status");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["program"].toString(), "Kestrova");
        // Here the recording port opens and keys up after the delay, unlike in BusyEngine where no
        // port is open.
        QCOMPARE(reply.json()["port"].toObject()["open"].toBool(), true);
        QCOMPARE(reply.json()["port"].toObject()["keyed"].toBool(), true);
        // Started at 10:00:00 with a five-minute limit: the pause begins at 10:06:00.
        QCOMPARE(reply.json()["transmitCycle"].toObject(), (QJsonObject{{"phase", "transmitting"}, {"secondsLeft", 360}}));
        // The root path serves the HTML page and /status serves the JSON.
        const HttpReply page = httpGet(port, "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<title>Kestrova - Status</title>"));

        engine.stop(window);
        // After stop the listener is gone: the port reads 0 and a request is expected to get
        // status 0, meaning no HTTP reply.
        QCOMPARE(engine.statusPort(), quint16(0));
        QCOMPARE(httpGet(port, "/status").status, 0);
    }

    // The page as a browser shows it: the figures of the first refresh and the three plots.
    void page_rendersTheFiguresInABrowser()
    {
        // The test is skipped, not failed, when no browser is available to render the page.
        if (!browserInstalled())
            QSKIP("Chromium is not installed: the page is not rendered (apt-get install chromium)");
        BusyEngine f;
        // Renders the page from this status service, passing the screenshot file name, and returns
        // the DOM after scripts have run.
        const QByteArray dom = renderedPage(f.status, "kestrova-status.png");
        QVERIFY2(dom.contains("data-refreshed=\"1\""), dom.constData());
        // The sending row combines file, priority and blocks from the fixture's setSending call.
        QVERIFY(dom.contains("<td class=\"\">WARNING.TXT (priority 3, block 3 of 7)</td>"));
        QVERIFY(dom.contains("<th>Fills sent today</th><td class=\"number\">2</td>"));
        QVERIFY(dom.contains("<th>Throughput (bits/s)</th><td class=\"number\">3600</td>"));
        for (const char *series : {"throughput", "feed", "queues"})
            QVERIFY2(dom.contains(QByteArray("data-series=\"") + series + "\""), series);
    }

    // With no StatusPort setting written, the engine starts without a listener and reports port 0.
    void startWithoutStatusPort_servesNoPage()
    {
        TestEnvironment env;
        Engine engine(env.programDir(), &env.errors, std::make_unique<RecordingComPort>());
        FakeEngineWindow window;
        engine.start(window);
        env.clock.advance(300);
        QCOMPARE(engine.statusPort(), quint16(0));
        engine.stop(window);
    }
};

QTEST_MAIN(EngineStatusTest)
#include "tst_enginestatus.moc"
