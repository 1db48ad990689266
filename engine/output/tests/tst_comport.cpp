/*
 * Tests line-settings parsing and the recording port as the base port drives it: output draining
 * at the data rate, writes queueing behind earlier ones, refusal of an overfull buffer or a closed
 * port, and modem lines set while closed taking effect at open; TestEnvironment's manual clock
 * moves the time.
 */
#include "engine/output/recording/RecordingComPort.h"
#include "common/RunTimeError.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class ComPortTest : public QObject
{
    Q_OBJECT

private:
    static PortConfiguration configuration(const QString &line)
    {
        PortConfiguration config;
        // Port 3 is in no test's missingPorts, so every open here succeeds.
        config.portNumber = 3;
        config.line = LineSettings::parse(line);
        return config;
    }

private slots:
    void parse_readsTheFourSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<double>("bitsPerCharacter");
        // Bits per character are one start bit plus data, parity and stop bits: 1+8+0+2 = 11,
        // 1+7+1+1 = 10 and 1+8+1+1.5 = 11.5; the last row also shows lower-case parity read as
        // upper case.
        QTest::newRow("defaults") << "1200,N,8,2" << 1200 << 'N' << 8 << 11.0;
        QTest::newRow("even parity, one stop bit") << "9600,E,7,1" << 9600 << 'E' << 7 << 10.0;
        QTest::newRow("odd parity in lower case, one and a half") << "115200,o,8,1.5" << 115200 << 'O' << 8 << 11.5;
    }
    void parse_readsTheFourSettings()
    {
        QFETCH(QString, text);
        QFETCH(int, baudRate);
        QFETCH(char, parity);
        QFETCH(int, dataBits);
        QFETCH(double, bitsPerCharacter);
        const LineSettings settings = LineSettings::parse(text);
        QCOMPARE(settings.baudRate, baudRate);
        QCOMPARE(settings.parity, parity);
        QCOMPARE(settings.dataBits, dataBits);
        QCOMPARE(settings.bitsPerCharacter(), bitsPerCharacter);
    }

    void parse_invalidText_throws_data()
    {
        QTest::addColumn<QString>("text");
        // Each row breaks exactly one field of an otherwise valid setting.
        QTest::newRow("missing field") << "1200,N,8";
        QTest::newRow("rate not a number") << "fast,N,8,2";
        QTest::newRow("unknown parity") << "1200,X,8,2";
        QTest::newRow("nine data bits") << "1200,N,9,2";
        QTest::newRow("three stop bits") << "1200,N,8,3";
    }
    void parse_invalidText_throws()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(RunTimeError, LineSettings::parse(text));
    }

    // 1200 baud with 11 bits a character: 1116 bytes take 10.23 seconds.
    void outBufferCount_drainsAtTheDataRate_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<qint64>("count");
        QTest::newRow("at once") << 0 << qint64(1116);
        // 9230 ms remain, 22152000 ticks or 1006.9 characters, rounded up to 1007; one millisecond
        // short still leaves a partly sent character.
        QTest::newRow("after one second") << 1000 << qint64(1007);
        QTest::newRow("one millisecond short") << 10229 << qint64(1);
        QTest::newRow("drained") << 10230 << qint64(0);
        QTest::newRow("long after") << 60000 << qint64(0);
    }
    void outBufferCount_drainsAtTheDataRate()
    {
        QFETCH(int, elapsedMs);
        QFETCH(qint64, count);
        TestEnvironment env;
        RecordingComPort port;
        port.open(configuration("1200,N,8,2"));
        port.write(QByteArray(1116, 'x'));
        env.clock.advance(elapsedMs);
        QCOMPARE(port.outBufferCount(), count);
    }

    void write_queuesBehindWhatIsStillWaiting()
    {
        TestEnvironment env;
        RecordingComPort port;
        port.open(configuration("9600,N,8,1"));
        // At 9600 baud and 10 bits a character, 960 bytes take one second; after 500 ms, 480
        // remain, and the second write queues behind them for 1440, all gone at two seconds.
        port.write(QByteArray(960, 'a'));
        env.clock.advance(500);
        port.write(QByteArray(960, 'b'));
        QCOMPARE(port.outBufferCount(), 1440);
        env.clock.advance(1500);
        QCOMPARE(port.outBufferCount(), 0);
    }

    void write_overfullOutputBuffer_refusesTheWholeWrite()
    {
        TestEnvironment env;
        RecordingComPort port;
        port.open(configuration("1200,N,8,2"));
        for (int i = 0; i < 8; ++i)
            port.write(QByteArray(1116, 'p'));
        // Eight full packets fit but a ninth does not, and nothing of it is recorded; two seconds
        // of draining, about 218 characters, make room for it.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, port.write(QByteArray(1116, 'q')));
        QCOMPARE(port.writtenBytes(), QByteArray(8 * 1116, 'p'));
        env.clock.advance(2000);
        port.write(QByteArray(1116, 'q'));
        QCOMPARE(port.writes().size(), 9);
    }

    void write_closedPort_throws()
    {
        TestEnvironment env;
        RecordingComPort port;
        // Refused both before any open and after a close, with nothing queued or recorded.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, port.write("x"));
        port.open(configuration("1200,N,8,2"));
        port.close();
        QVERIFY_THROWS_EXCEPTION(RunTimeError, port.write("x"));
        QCOMPARE(port.outBufferCount(), 0);
        QVERIFY(port.writes().isEmpty());
    }

    void modemLines_setWhileClosed_applyAtOpen()
    {
        TestEnvironment env;
        RecordingComPort port;
        port.setDataTerminalReady(true);
        port.setRequestToSend(false);
        // Lines set while closed are held, not recorded, and reach the device with the open: Open,
        // then terminal-ready, then request-to-send.
        QVERIFY(port.events.isEmpty());
        port.open(configuration("1200,N,8,2"));
        QCOMPARE(port.events.size(), 3);
        QCOMPARE(port.events[1].kind, RecordingComPort::Event::Kind::DataTerminalReady);
        QCOMPARE(port.events[1].on, true);
        QCOMPARE(port.events[2].kind, RecordingComPort::Event::Kind::RequestToSend);
        QCOMPARE(port.events[2].on, false);
        // Once the port is open, a line change goes straight through to the device.
        port.setRequestToSend(true);
        QVERIFY(port.requestToSend());
        QCOMPARE(port.events.last().on, true);
    }
};

QTEST_GUILESS_MAIN(ComPortTest)
#include "tst_comport.moc"
