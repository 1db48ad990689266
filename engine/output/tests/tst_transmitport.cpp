/*
 * Tests how TransmitPort turns the port settings into an open, keyed port and switches the main
 * timer, using a RecordingComPort. That port records each open, close and line change with its
 * time, and can refuse or lose a device. Time moves only through env.clock, so the key-up delay
 * and the reopen interval pass only when a test advances the clock. The World keeps every value
 * handed to the timer callback, so tests can see that an open first turns the timer off and turns
 * it on only once keying ends. The cases cover failed opens, retries, changed or empty parameters,
 * lost devices with resend, and closing.
 */
#include "engine/config/tests/EditedSettings.h"
#include "common/LabelBoard.h"
#include "engine/output/tests/OutputTestSupport.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"
#include "engine/output/TransmitPort.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using Kind = RecordingComPort::Event::Kind;

class TransmitPortTest : public QObject
{
    Q_OBJECT

private:
    struct World
    {
        // Captions give port 3, rate 1200 and two stop bits; the first test shows they become 8
        // data bits, no parity and a 10000-byte output buffer.
        World() { setPortCaptions(settings, "3", "1200", "2"); }

        // Drops the times and on flags, so tests compare only the order of event kinds.
        QList<Kind> eventKinds() const
        {
            QList<Kind> kinds;
            for (const RecordingComPort::Event &event : port.events)
                kinds.append(event.kind);
            return kinds;
        }

        TestEnvironment env;
        InstalledReporting reporting{env};
        EditedSettings settings{env.programDir()};
        LabelBoard labels;
        RecordingComPort port;
        QList<bool> timerSwitches;
        Transmitter transmitter{port};
        TransmitPort transmit{transmitter, settings.engineSettings(), labels, [this](bool enabled) { timerSwitches.append(enabled); }};
    };

private slots:
    // Opening records Open, then data-terminal-ready off and request-to-send off, then both on
    // again in the same order. The timer goes off at the start of the open and on after keying. On
    // success the label stays empty and nothing is logged.
    void openComPort_opensKeysAndStartsTheTimer()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);

        QVERIFY(world.transmit.ComPortOpen());
        QCOMPARE(world.transmit.portMessage(), "Com Port # 3 opened for transmit.");
        QCOMPARE(world.timerSwitches, (QList<bool>{false, true}));
        QVERIFY(world.port.requestToSend());
        QVERIFY(world.port.dataTerminalReady());
        QCOMPARE(world.eventKinds(), (QList<Kind>{Kind::Open, Kind::DataTerminalReady, Kind::RequestToSend,
                                                  Kind::DataTerminalReady, Kind::RequestToSend}));
        QCOMPARE(world.port.events[1].on, false);
        QCOMPARE(world.port.events[2].on, false);
        QCOMPARE(world.port.events[3].on, true);
        QCOMPARE(world.port.events[4].on, true);

        const PortConfiguration config = world.port.configuration();
        QCOMPARE(config.portNumber, qint16(3));
        QCOMPARE(config.line.baudRate, 1200);
        QCOMPARE(config.line.parity, 'N');
        QCOMPARE(config.line.dataBits, 8);
        QCOMPARE(config.line.stopBits, LineSettings::StopBits::Two);
        QCOMPARE(config.outBufferSize, 10000);
        QCOMPARE(world.labels.text("lblDataRate"), QString());
        QVERIFY(world.env.readLines("KvLog.txt").isEmpty());
    }

    // The delay text is read as milliseconds and rounded to the nearest one: 12.6 gives 13, and 0
    // keys at once.
    void openComPort_waitsTheKeyUpDelayBeforeData_data()
    {
        QTest::addColumn<QString>("txDelay");
        QTest::addColumn<qint64>("delayMs");
        QTest::newRow("300 ms") << "300" << qint64(300);
        QTest::newRow("rounded") << "12.6" << qint64(13);
        QTest::newRow("none") << "0" << qint64(0);
    }
    void openComPort_waitsTheKeyUpDelayBeforeData()
    {
        QFETCH(QString, txDelay);
        QFETCH(qint64, delayMs);
        World world;
        world.settings.setText(Setting::TxDelay, txDelay);
        world.transmit.OpenComPort();
        // Stops one millisecond short of the delay. With 300 the clock moves 299, so the port is
        // not open yet and only the timer-off switch is recorded. With 0 the port is already open
        // and the timer already on.
        world.env.clock.advance(std::max<qint64>(0, delayMs - 1));
        QCOMPARE(world.transmit.ComPortOpen(), delayMs == 0);
        QCOMPARE(world.timerSwitches.size(), delayMs == 0 ? 2 : 1);
        world.env.clock.advance(delayMs == 0 ? 0 : 1);
        QVERIFY(world.transmit.ComPortOpen());
        world.port.write("first data");

        // The test takes the last event to be the data write, so its gap to the request-to-send
        // raise before it must equal the delay.
        const RecordingComPort::Event keyed = world.port.events.at(world.port.events.size() - 2);
        QCOMPARE(keyed.kind, Kind::RequestToSend);
        QCOMPARE(keyed.time.msecsTo(world.port.events.last().time), delayMs);
        QCOMPARE(world.timerSwitches, (QList<bool>{false, true}));
    }

    // The second open restarts the delay. At 400 ms, which is 200 after the second open, the port
    // is still closed. At 500 ms it opens. The first open never keys, and each open switched the
    // timer off, giving false, false, true.
    void openComPort_reopenedDuringTheKeyUpDelay_onlyTheLastOpenCompletes()
    {
        World world;
        world.transmit.OpenComPort();
        world.env.clock.advance(200);
        world.transmit.OpenComPort();
        world.env.clock.advance(200);
        QVERIFY(!world.transmit.ComPortOpen());
        QCOMPARE(world.timerSwitches, (QList<bool>{false, false}));
        world.env.clock.advance(100);
        QVERIFY(world.transmit.ComPortOpen());
        QCOMPARE(world.timerSwitches, (QList<bool>{false, false, true}));
    }

    // Closing during the delay cancels the pending key-up, so the timer is never switched on.
    void closePort_duringTheKeyUpDelay_timerStaysOff()
    {
        World world;
        world.transmit.OpenComPort();
        world.transmit.closePort();
        world.env.clock.advance(300);
        QVERIFY(!world.transmit.ComPortOpen());
        QCOMPARE(world.timerSwitches, QList<bool>{false});
    }

    // Every row shows the same text in the label and in portMessage, and leaves the port closed
    // and the timer off. Nothing is logged and no error is shown. Port numbers are held as qint16,
    // so 40000 exceeds its largest value of 32767.
    void openComPort_portCannotBeOpened_showsBothTexts_data()
    {
        QTest::addColumn<QString>("portCaption");
        QTest::addColumn<QString>("baudCaption");
        QTest::newRow("device missing") << "9" << "1200";
        QTest::newRow("port number 0") << "0" << "1200";
        QTest::newRow("port number not a number") << "abc" << "1200";
        QTest::newRow("port number beyond 16 bits") << "40000" << "1200";
        QTest::newRow("data rate not a number") << "3" << "fast";
    }
    void openComPort_portCannotBeOpened_showsBothTexts()
    {
        QFETCH(QString, portCaption);
        QFETCH(QString, baudCaption);
        World world;
        // The recording port refuses to open port 9.
        world.port.missingPorts.insert(9);
        world.settings.setText(Setting::ComPort, portCaption);
        world.settings.setText(Setting::ComBaud, baudCaption);
        openAndKeyUp(world.transmit, world.env.clock);

        const QString expected = "Unable to open Com Port # " + portCaption + ".";
        QCOMPARE(world.labels.text("lblDataRate"), expected);
        QCOMPARE(world.transmit.portMessage(), expected);
        QVERIFY(!world.transmit.ComPortOpen());
        QVERIFY(!world.port.isOpen());
        QCOMPARE(world.timerSwitches, QList<bool>{false});
        QVERIFY(world.env.readLines("KvLog.txt").isEmpty());
        QVERIFY(world.env.errors.shown.isEmpty());
    }

    // A device that is not there is tried again every two seconds, as a lost one is, and
    // opens as a first open would once it appears; settings that name no port are not
    // tried again. The log line of a service names the device.
    void openComPort_portCannotBeOpened_triedAgainWhileTheSettingsAreValid_data()
    {
        QTest::addColumn<QString>("portCaption");
        QTest::addColumn<QString>("baudCaption");
        QTest::addColumn<QString>("trouble");
        QTest::newRow("device missing") << "9" << "1200"
                                        << "Serial port COM9 cannot be opened: No such file or directory, retrying";
        QTest::newRow("port number 0") << "0" << "1200" << "Serial port Com Port # 0 cannot be opened: Invalid Port Number";
        QTest::newRow("data rate not a number") << "9" << "fast"
                                                << "Serial port Com Port # 9 cannot be opened: Invalid property value: fast,N,8,2";
    }
    void openComPort_portCannotBeOpened_triedAgainWhileTheSettingsAreValid()
    {
        QFETCH(QString, portCaption);
        QFETCH(QString, baudCaption);
        QFETCH(QString, trouble);
        // Only the missing-device row is retried. A port number of 0 or the rate "fast" cannot
        // succeed on a later try, so those rows do not reopen.
        const bool retried = trouble.endsWith("retrying");
        World world;
        // RunMode is set through a static call, so headless mode is switched back on the next line
        // and does not reach the other tests.
        RunMode::setHeadless(true);
        world.port.missingPorts.insert(9);
        world.settings.setText(Setting::ComPort, portCaption);
        world.settings.setText(Setting::ComBaud, baudCaption);
        openAndKeyUp(world.transmit, world.env.clock);
        RunMode::setHeadless(false);

        QCOMPARE(world.transmit.trouble(), trouble);
        QCOMPARE(world.transmit.isReopening(), retried);
        // Exactly one ComPort line is logged. On a retried row it names COM9 and ends with the
        // retry notice.
        const QStringList logged = world.env.logMessages("KvLog.txt", "ComPort");
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged[0].startsWith("Unable to open Com Port # " + portCaption + ". "), qPrintable(logged[0]));
        QCOMPARE(logged[0].endsWith("; trying again every 2 seconds"), retried);
        if (retried)
            QVERIFY(logged[0].contains("COM9: No such file or directory"));

        // After two intervals with the device still missing, the retry is still going.
        world.env.clock.advance(2 * TransmitPort::ReopenIntervalMs);
        QCOMPARE(world.transmit.isReopening(), retried);
        world.port.missingPorts.clear();
        // Once the device appears, one more interval plus the 300 ms key-up delay opens and keys
        // it, clears the trouble text and turns the timer on once. Rows that are not retried stay
        // as they were.
        world.env.clock.advance(TransmitPort::ReopenIntervalMs + 300);
        QCOMPARE(world.transmit.ComPortOpen(), retried);
        QCOMPARE(world.port.requestToSend(), retried);
        QCOMPARE(world.transmit.trouble().isEmpty(), retried);
        QCOMPARE(world.timerSwitches, retried ? (QList<bool>{false, true}) : QList<bool>{false});
        if (!retried)
            return;
        QCOMPARE(world.transmit.portMessage(), "Com Port # 9 opened for transmit.");
        QCOMPARE(world.env.logMessages("KvLog.txt", "Comm1"), QStringList{"Com Port # 9 (COM9) opened for transmit."});
    }

    // A failed open on port 9 does not block a later open on port 3. Each open switches the timer
    // off, and only the second one switches it on.
    void openComPort_afterFailure_recoversWhenThePortChanges()
    {
        World world;
        world.port.missingPorts.insert(9);
        world.settings.setText(Setting::ComPort, "9");
        openAndKeyUp(world.transmit, world.env.clock);
        world.settings.setText(Setting::ComPort, "3");
        openAndKeyUp(world.transmit, world.env.clock);

        QVERIFY(world.transmit.ComPortOpen());
        QCOMPARE(world.transmit.portMessage(), "Com Port # 3 opened for transmit.");
        QCOMPARE(world.timerSwitches, (QList<bool>{false, false, true}));
    }

    // An empty stop-bit setting makes the open stop before it touches the port. No events are
    // added and the port stays physically open, but ComPortOpen reports false and the timer is
    // switched off. The message keeps the earlier success text.
    void openComPort_emptyParameter_leavesThePortAsItWas()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        const qsizetype eventsBefore = world.port.events.size();
        world.settings.setText(Setting::ComStopBit, QString());
        openAndKeyUp(world.transmit, world.env.clock);

        QVERIFY(!world.transmit.ComPortOpen());
        QVERIFY(world.port.isOpen());
        QCOMPARE(world.port.events.size(), eventsBefore);
        QCOMPARE(world.timerSwitches, (QList<bool>{false, true, false}));
        QCOMPARE(world.transmit.portMessage(), "Com Port # 3 opened for transmit.");
    }

    // The single Close comes before the last Open, so a changed rate closes the port and opens it
    // again at 9600.
    void openComPort_changedParameter_closesAndReopens()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        world.settings.setText(Setting::ComBaud, "9600");
        openAndKeyUp(world.transmit, world.env.clock);

        QCOMPARE(world.eventKinds().count(Kind::Close), 1);
        QVERIFY(world.eventKinds().indexOf(Kind::Close) < world.eventKinds().lastIndexOf(Kind::Open));
        QCOMPARE(world.port.configuration().line.baudRate, 9600);
        QVERIFY(world.transmit.ComPortOpen());
    }

    // A lost device is logged under Comm1 as Error # 57 with the port caption, and one error is
    // shown. Writes throw until the port is reopened, after which only the new write is recorded.
    void deviceLost_reportsStopsSendingAndResumesAfterReopen()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        world.port.loseDevice();

        QVERIFY(!world.transmit.ComPortOpen());
        QCOMPARE(world.env.readLines("KvLog.txt"),
                 QStringList{"03/02/26 10:00:00 Comm1        Error # 57, Input/output error, occurred at reference "
                             "(unspecified), in ComPort.frmMain.Comm1  Com Port # 3"});
        QCOMPARE(world.env.errors.shown.size(), 1);
        QVERIFY_THROWS_EXCEPTION(RunTimeError, world.port.write("lost packet"));

        openAndKeyUp(world.transmit, world.env.clock);
        QVERIFY(world.transmit.ComPortOpen());
        world.port.write("next packet");
        QCOMPARE(world.port.writtenBytes(), QByteArray("next packet"));
    }

    // A lost device is tried again every two seconds without a word; once it is back and
    // keyed, the write it had not finished goes out again whole.
    void deviceLost_reopensByItselfAndResendsTheUnfinishedWrite()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        const QByteArray packet(1116, 'p');
        world.port.write(packet);
        world.env.clock.advance(500); // about half of it has left at 1200 bit/s
        // Keeping port 3 marked missing makes each automatic reopen attempt fail.
        world.port.missingPorts.insert(3);
        world.port.loseDevice();
        QVERIFY(world.transmit.isReopening());
        QVERIFY(!world.transmit.ComPortOpen());

        // Three failed attempts leave the port closed and still reopening. The log still holds
        // only one line, so the retries are silent.
        for (int attempt = 0; attempt < 3; ++attempt)
            world.env.clock.advance(TransmitPort::ReopenIntervalMs);
        QVERIFY(!world.port.isOpen());
        QVERIFY(world.transmit.isReopening());
        QCOMPARE(world.env.readLines("KvLog.txt").size(), 1);

        world.port.missingPorts.remove(3);
        // Writes are counted before the device returns, so that only the resend is compared.
        const qsizetype writesBefore = world.port.writes().size();
        // The port opens on the next interval, but the unfinished packet waits for the 300 ms
        // key-up delay.
        world.env.clock.advance(TransmitPort::ReopenIntervalMs);
        QVERIFY(world.port.isOpen());
        QCOMPARE(world.port.writes().size(), writesBefore); // not before the key-up delay
        world.env.clock.advance(300);

        QVERIFY(world.transmit.ComPortOpen());
        QVERIFY(!world.transmit.isReopening());
        QVERIFY(world.port.requestToSend());
        // The interrupted packet goes out again in full, not just the part that had not left yet.
        QCOMPARE(world.port.writes().mid(writesBefore), QList<QByteArray>{packet});
        const QStringList log = world.env.readLines("KvLog.txt");
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.last(), "03/02/26 10:00:09 Comm1        Com Port # 3 opened again for transmit.");
        // The main timer ran on throughout, so the station kept taking files in.
        QCOMPARE(world.timerSwitches, (QList<bool>{false, true}));
    }

    // The device may lose what it had taken: the latest write goes again whole even when
    // the port counted it as gone, the older ones do not.
    void deviceLost_afterTheLastWriteLeft_sendsItAgainWhole()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        const QByteArray older(1116, 'o');
        const QByteArray latest(1116, 'l');
        world.port.write(older);
        world.port.write(latest);
        // 30000 ms lets both 1116-byte packets drain, so the buffer count reads zero before the
        // loss.
        world.env.clock.advance(30000);
        QCOMPARE(world.port.outBufferCount(), 0);
        world.port.loseDevice();
        const qsizetype writesBefore = world.port.writes().size();
        // With the device not marked missing, one interval plus the key-up delay is enough to
        // reopen.
        world.env.clock.advance(TransmitPort::ReopenIntervalMs + 300);

        QVERIFY(world.transmit.ComPortOpen());
        QCOMPARE(world.port.writes().mid(writesBefore), QList<QByteArray>{latest});
    }

    // An open by the operator during the loss ends the automatic reopening: three more intervals
    // add no port events.
    void deviceLost_operatorReopensMeanwhile_noSecondReopening()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        world.port.loseDevice();
        openAndKeyUp(world.transmit, world.env.clock);
        QVERIFY(!world.transmit.isReopening());
        const qsizetype events = world.port.events.size();
        world.env.clock.advance(3 * TransmitPort::ReopenIntervalMs);
        QCOMPARE(world.port.events.size(), events);
        QVERIFY(world.transmit.ComPortOpen());
    }

    void closePort_unkeysAndCloses()
    {
        World world;
        openAndKeyUp(world.transmit, world.env.clock);
        world.transmit.closePort();

        QVERIFY(!world.transmit.ComPortOpen());
        QVERIFY(!world.port.isOpen());
        QVERIFY(!world.port.requestToSend());
        QVERIFY(!world.port.dataTerminalReady());
        const QList<Kind> kinds = world.eventKinds();
        // Closing reverses keying: request-to-send drops, then data-terminal-ready, then the port
        // closes.
        QCOMPARE(kinds.mid(kinds.size() - 3), (QList<Kind>{Kind::RequestToSend, Kind::DataTerminalReady, Kind::Close}));
    }
};

QTEST_GUILESS_MAIN(TransmitPortTest)
#include "tst_transmitport.moc"
