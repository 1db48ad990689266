/*
 * Drives the engine's Morse station identification on a recording serial port under a manual
 * clock. It checks key timing, log lines, the indicator label and the identification countdown.
 * IdentificationFixture writes settings and the Morse table file before constructing the engine.
 * It then either steps ticks with runUntil or, through sendFromMenu, advances the clock until the
 * main timer runs again. keying() turns recorded RTS and DTR changes into alternating unkeyed and
 * keyed spans, compared with expectedDurations built from the test's own codes. verifyClosingSteps
 * holds the state every identification must leave behind.
 */
#include "engine/core/Engine.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/core/tests/FakeEngineWindow.h"
#include "engine/queues/Indicators.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/core/MainTick.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RegistryStore.h"
#include "engine/config/SettingNames.h"
#include "tests/support/TestEnvironment.h"
#include "engine/output/TransmitTimeLimit.h"

#include <QFile>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using Event = RecordingComPort::Event;

namespace {

// Every time in these tests falls on one fixed date, so texts such as the last identification time
// are fixed too.
QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second, ms));
}

QByteArray installedTable()
{
    // The path comes from the INSTALLED_MORSE_TABLE build definition; an unreadable file gives an
    // empty array, which callers pass on as is.
    QFile file(QStringLiteral(INSTALLED_MORSE_TABLE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The key's states during an identification: how long each lasted, in order, starting
// with the first unkeying; the last state is the transmitter keyed for data again.
struct Keying
{
    // Alternate unkeyed and keyed spans in milliseconds, the first one unkeyed; keyedForData stays
    // invalid unless the key ended keyed.
    QList<qint64> durations;
    QDateTime unkeyed;
    QDateTime keyedForData;
};

// The morse codes as the test knows them, independent of the engine's table.
QList<qint64> expectedDurations(const QList<QStringList> &words, int unit)
{
    QList<qint64> durations = {50 * unit}; // the leading word gap and character end
    // Each dot is keyed 5 units and each dash 15, each followed by a 5-unit unkeyed gap that grows
    // by 15 at a character's end and by 35 more at a word's end; with unit 8 the code "." alone
    // gives {400, 40, 440}, the last being 40 + 120 + 280.
    for (qsizetype w = 0; w < words.size(); ++w) {
        for (const QString &code : words[w]) {
            for (const QChar element : code) {
                durations.append((element == u'-' ? 15 : 5) * unit);
                durations.append(5 * unit);
            }
            durations.last() += 15 * unit; // the character's end
        }
        durations.last() += 35 * unit; // the word gap, or the closing one
    }
    return durations;
}

// An engine on a recording port whose main timer the test runs on the manual clock.
struct IdentificationFixture
{
    // Settings go into the registry store before the Engine exists so it reads them at
    // construction; the stored pairs are written after the defaults and so replace them, and
    // FillFile points at a path that is never created.
    explicit IdentificationFixture(const QDateTime &startTime, const QList<std::pair<QString, QString>> &stored = {})
    {
        env.clock.setNow(startTime);
        RegistryStore store;
        store.write(StoreKeys::Settings, Setting::ComBaud, "115200");
        store.write(StoreKeys::Settings, Setting::LogProgram, "1");
        store.write(StoreKeys::Settings, Setting::TxUpTime, "0"); // no transmit pauses
        store.write(StoreKeys::Settings, Setting::FillFile, env.path("no-fill-file"));
        for (const auto &[name, value] : stored)
            store.write(StoreKeys::Settings, name, value);
        env.writeBytes("KvMorse.txt", installedTable());
        QDir().mkpath(env.path("QmData/RxFiles"));
        auto recording = std::make_unique<RecordingComPort>();
        // The raw pointer is taken before ownership moves into the engine and is used for as long
        // as the engine lives.
        port = recording.get();
        engine = std::make_unique<Engine>(env.programDir(), &env.errors, std::move(recording));
        engine->start(window);
        env.clock.advance(300); // the key-up delay of the port
    }

    // The main timer on the manual clock: a tick every 125 ms while it runs.
    void runUntil(const QDateTime &until)
    {
        while (env.clock.now() < until) {
            // Ticks are skipped while the engine has stopped its timer, but the clock still moves
            // so the engine's own timed steps keep running out.
            if (engine->isTimerActive())
                engine->tick();
            env.clock.advance(125);
        }
    }

    // Sends from the menu and runs until the main timer is back.
    void sendFromMenu()
    {
        // Marks where this send's port events begin, so keying() ignores what was keyed at start.
        firstEvent = port->events.size();
        engine->sendMorseIdentification();
        // Steps one millisecond at a time so the clock stops within a millisecond of the timer's
        // return; the cap ends the loop after 100 seconds of clock time if it never returns.
        for (int step = 0; step < 100000 && !engine->isTimerActive(); ++step)
            env.clock.advance(1);
    }

    QList<Event> lineEvents(qsizetype from = 0) const
    {
        QList<Event> lines;
        for (const Event &event : port->events.mid(from)) {
            if (event.kind == Event::Kind::RequestToSend || event.kind == Event::Kind::DataTerminalReady)
                lines.append(event);
        }
        return lines;
    }

    // Every key change sets RTS, then DTR, at the same moment; repeats change nothing.
    Keying keying() const
    {
        const QList<Event> lines = lineEvents(firstEvent);
        Keying result;
        // Starts keyed, as the transmitter is for data; pairs that leave the state unchanged are
        // skipped, each change closes the span since the previous one, and the first change only
        // records the unkeying.
        bool down = true;
        QDateTime since;
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const Event &rts = lines[i];
            const Event &dtr = lines[i + 1];
            // A pair out of order, or with different states or times, gives an empty result whose
            // invalid keyedForData fails verifyClosingSteps.
            if (rts.kind != Event::Kind::RequestToSend || dtr.kind != Event::Kind::DataTerminalReady
                || rts.on != dtr.on || rts.time != dtr.time) {
                qWarning("line changes out of order at %lld", qlonglong(i));
                return {};
            }
            if (rts.on == down)
                continue;
            if (since.isValid())
                result.durations.append(since.msecsTo(rts.time));
            else
                result.unkeyed = rts.time;
            since = rts.time;
            down = rts.on;
        }
        // Trace: off at t0, on at t0+400, off at t0+440 and on at t0+880 give durations {400, 40,
        // 440}, unkeyed t0 and keyedForData t0+880.
        result.keyedForData = down ? since : QDateTime();
        return result;
    }

    QStringList logLinesFrom(const QString &source) const { return env.logMessages("KvLog.txt", source); }

    // Declared before engine so they outlive it, since members are destroyed in reverse order.
    TestEnvironment env;
    FakeEngineWindow window;
    RecordingComPort *port = nullptr;
    std::unique_ptr<Engine> engine;
    // Index into port->events where keying() starts reading; tests move it forward to skip earlier
    // keying.
    qsizetype firstEvent = 0;
};

// Expected codes of the identification text's three words, one list per word, each string one
// character's dots and dashes.
const QList<QStringList> DeEmwinTest = {
    {"-..", "."}, {".", "--", ".--", "..", "-."}, {"-", ".", "...", "-"}};

} // namespace

class StationIdentificationTest : public QObject
{
    Q_OBJECT

private slots:
    void installedTable_holdsSevenColumnLinesOfTheInternationalCode()
    {
        const QByteArray table = installedTable();
        // The table ends in CRLF; chopping it before splitting keeps an empty last line out.
        QVERIFY(table.endsWith("\r\n"));
        QStringList characters;
        for (const QString &line : QString::fromLatin1(table.chopped(2)).split("\r\n")) {
            // Every line is seven columns, the character and then its code padded with blanks; a
            // stray LF would show as a line break inside one.
            QVERIFY2(line.size() == 7 && !line.contains(u'\n'), qPrintable(line));
            QVERIFY2(!line.mid(1).trimmed().isEmpty(), qPrintable(line));
            characters.append(line.left(1));
        }
        // The first columns in file order must give exactly this sequence, so no character is
        // missing, extra or moved.
        QCOMPARE(characters.join(QString()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/-=:;()'\"+@!");
        // Whole lines are checked with their padding and line ends.
        QVERIFY(table.contains("\r\nS...   \r\n"));
        QVERIFY(table.contains("\r\n0-----"));
        QVERIFY(table.contains("\r\n?..--..\r\n"));
    }

    void text_keyedAsRtsThenDtrAtTheUnitsDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("lineEnd");
        // Every row must key the same way; the rows vary only the letter case and the table's line
        // ends.
        QTest::newRow("upper case") << "DE EMWIN TEST" << QByteArray("\r\n");
        QTest::newRow("lower case keyed as upper case") << "de emwin test" << QByteArray("\r\n");
        QTest::newRow("table with LF line ends") << "DE EMWIN TEST" << QByteArray("\n");
    }

    void text_keyedAsRtsThenDtrAtTheUnitsDurations()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, lineEnd);
        // TxDelay 300 matches the 300 ms the test expects between keying for data and the timer's
        // return.
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, text}, {Setting::TxDelay, "300"}});
        // Lines for lower-case letters are never used.
        const QByteArray table = "d------\r\ne------\r\n" + installedTable();
        // The replace turns every CRLF, including those of the prepended lines, into the row's
        // line end.
        f.env.writeBytes("KvMorse.txt", QByteArray(table).replace("\r\n", lineEnd));
        f.sendFromMenu();

        const Keying keying = f.keying();
        // A dot 40 ms, a dash 120 ms, 160 ms between characters, 280 ms more for a word gap.
        QCOMPARE(keying.durations, expectedDurations(DeEmwinTest, 8));
        QVERIFY(keying.keyedForData.isValid());
        // Unkeyed at once, 300 ms after the start time, because the fixture advanced the clock
        // that far.
        QCOMPARE(keying.unkeyed, at(10, 0, 10, 300));
        QCOMPARE(f.env.clock.now(), keying.keyedForData.addMSecs(300)); // the key-up delay
        // The log names the text upper-cased, even for the lower-case row.
        QCOMPARE(f.logLinesFrom("CW ID"), QStringList{" Sent - DE EMWIN TEST"});
        QVERIFY(f.logLinesFrom("SendCWID").isEmpty());
        // The countdown records the send from the menu, formatted without milliseconds.
        QCOMPARE(f.engine->identificationCountdown().lastIdentificationText(), "3/2/2026 10:00:10 AM");
    }

    // Only the whole text keyed identifies the station: the log never claims more.
    void textNotWhollyKeyed_logsNoSentLine_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        // Errors is how many lines the SendCWID source logs: one where the table lacks a
        // character, none for blanks only, yet no row may get a Sent line.
        QTest::newRow("no character in the table") << QByteArray("Q--.-  \r\n") << "DE EMWIN TEST" << 1;
        QTest::newRow("a character left out") << installedTable() << "DE EMWIN~TEST" << 1;
        QTest::newRow("blanks only") << installedTable() << "   " << 0;
    }
    void textNotWhollyKeyed_logsNoSentLine()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, text);
        QFETCH(int, errors);
        // CWIDTime 7 lets verifyClosingSteps see the countdown reset to that value.
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, text}, {Setting::CWIDTime, "7"}});
        f.env.writeBytes("KvMorse.txt", table);
        f.sendFromMenu();

        QCOMPARE(f.logLinesFrom("SendCWID").size(), errors);
        QVERIFY(f.logLinesFrom("CW ID").isEmpty());
        verifyClosingSteps(f, f.keying());
    }

    // The last bytes of the data may still sit in the adapter's own buffer when the port
    // counts nothing waiting: the transmitter is unkeyed only once they have left the line.
    void identification_unkeysOnlyOnceTheLineIsIdle()
    {
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, "E"}});
        // The adapter holds 64 bytes beyond what the port counts as waiting, so the line goes idle
        // only after the port's queue is empty.
        f.port->adapterBuffer = 64;
        f.port->write(QByteArray(1116, 'p'));
        const QDateTime idle = f.port->lineIdleAt();
        f.sendFromMenu();

        const Keying keying = f.keying();
        QVERIFY2(keying.unkeyed >= idle, qPrintable(keying.unkeyed.toString("hh:mm:ss.zzz")));
        // Unkeying comes at or after the line is idle, but less than 500 ms later.
        QVERIFY(keying.unkeyed < idle.addMSecs(500));
        // One dot at unit 8: {400, 40, 440}.
        QCOMPARE(keying.durations, expectedDurations({{"."}}, 8));
    }

    // The transmit pause exists for the transmitter's rest: the operator's identification
    // waits for its end instead of keying the transmitter during it.
    void menuDuringTransmitPause_waitsForItsEnd()
    {
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, "DE EMWIN TEST"},
                                                {Setting::TxUpTime, "1"},
                                                {Setting::TxDownTime, "10"}});
        // TxUpTime 1 with TxDownTime 10 makes this time fall in a transmit pause, and the menu
        // request is made there.
        f.runUntil(at(10, 2, 1));
        QVERIFY(f.engine->isPausing());
        QCOMPARE(f.engine->timeLimit().cycle(f.env.clock.now()).phase, "paused");
        f.engine->sendMorseIdentification();

        // At each 125 ms step RTS must be off whenever the time limit reports the paused phase,
        // and the pause must end before 10:02:30.
        while (f.engine->isPausing()) {
            QVERIFY(f.env.clock.now() < at(10, 2, 30));
            if (f.engine->timeLimit().cycle(f.env.clock.now()).phase == "paused")
                QVERIFY2(!f.port->requestToSend(), qPrintable(f.env.clock.now().toString("hh:mm:ss.zzz")));
            f.runUntil(f.env.clock.now().addMSecs(125));
        }
        // Moved forward after the pause, so the keying read covers only the identification.
        f.firstEvent = f.port->events.size();
        f.runUntil(at(10, 2, 25));
        const Keying keying = f.keying();
        QCOMPARE(keying.durations, expectedDurations(DeEmwinTest, 8));
        // 10:02:11 is the earliest unkeying the test accepts.
        QVERIFY(keying.unkeyed >= at(10, 2, 11));
        QCOMPARE(f.logLinesFrom("CW ID"), QStringList{" Sent - DE EMWIN TEST"});
        verifyClosingSteps(f, keying);
    }

    void speedFactor_setsTheUnit_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<int>("unit");
        // Rows pair a CWSpeed factor with the unit it should give; the row names state the
        // rounding, and a factor whose unit falls below 1 expects 8, the unit the other tests use.
        QTest::newRow("25") << "25" << 8;
        QTest::newRow("30") << "30" << 3;
        QTest::newRow("33 gives 0, below 1") << "33" << 8;
        QTest::newRow("40") << "40" << 8;
        QTest::newRow("30.5 rounds 2.5 down to even") << "30.5" << 2;
        QTest::newRow("29.5 rounds 3.5 up to even") << "29.5" << 4;
        QTest::newRow("10") << "10" << 23;
    }

    void speedFactor_setsTheUnit()
    {
        QFETCH(QString, factor);
        QFETCH(int, unit);
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, "E T"}, {Setting::CWSpeed, factor}});
        f.sendFromMenu();
        // Two one-character words; for unit 3 the expected list is {150, 15, 165, 45, 165}.
        QCOMPARE(f.keying().durations, expectedDurations({{"."}, {"-"}}, unit));
    }

    void identification_stopsTheMainTimerAndShowsStationId()
    {
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, "DE EMWIN TEST"}});
        // Set by hand because this test calls sendMorseIdentification directly instead of through
        // sendFromMenu.
        f.firstEvent = f.port->events.size();
        f.engine->sendMorseIdentification();
        // The timer stops within the call itself, before the clock moves.
        QVERIFY(!f.engine->isTimerActive());
        f.env.clock.advance(1);
        // One millisecond later the label shows the identification.
        QCOMPARE(f.engine->labels().text("lblActivefile"), "Station ID");
        QCOMPARE(f.engine->labels().background("lblActivefile"), Indicators::StationId);
        // Five seconds in the identification is still under way; ten more seconds are enough for
        // it to finish.
        f.env.clock.advance(5000);
        QVERIFY(!f.engine->isTimerActive());
        QCOMPARE(f.engine->labels().text("lblActivefile"), "Station ID");
        f.env.clock.advance(10000);
        verifyClosingSteps(f, f.keying());
    }

    void menu_withoutTextOrOpenPort_sendsNothing()
    {
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, ""}});
        const qsizetype before = f.port->events.size();
        // With empty text nothing reaches the port and the timer keeps running.
        f.engine->sendMorseIdentification();
        f.env.clock.advance(10000);
        QCOMPARE(f.port->events.size(), before);
        QVERIFY(f.engine->isTimerActive());

        f.engine->setupForm().setText(Setting::CWIDText, "DE EMWIN TEST");
        // Port 1 is marked missing so the lost device cannot reopen; the one event recorded
        // afterwards is its close.
        f.port->missingPorts.insert(1); // the device stays gone
        f.port->loseDevice();
        f.engine->sendMorseIdentification();
        f.env.clock.advance(10000);
        QCOMPARE(f.port->events.size(), before + 1); // the close of the lost device
        // No identification counted, so the last-identification text stays empty.
        QCOMPARE(f.engine->identificationCountdown().lastIdentificationText(), "");
    }

    void intervalTen_identifiesInSecondThirtyEveryTenMinutes()
    {
        // Starting in second 31, the countdown shows the full interval of 10.
        IdentificationFixture f(at(10, 0, 31), {{Setting::CWIDTime, "10"}});
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "10");
        f.runUntil(at(10, 35, 0));
        // An identification starts where the transmitter, keyed for data, is unkeyed.
        QList<QDateTime> starts;
        QDateTime keyedSince;
        // A start is an RTS off after more than 10 s keyed; spans keyed inside an identification
        // are far shorter, and keyedSince is cleared at every off.
        for (const Event &event : f.lineEvents()) {
            if (event.kind != Event::Kind::RequestToSend)
                continue;
            if (!event.on && keyedSince.isValid() && keyedSince.secsTo(event.time) > 10)
                starts.append(event.time);
            keyedSince = event.on ? event.time : QDateTime();
        }
        // From 10:00:31 to 10:35:00, identifications fall at 10:10:30, 10:20:30 and 10:30:30.
        QCOMPARE(starts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // In the first tick of second 30.
            QVERIFY2(starts[i] >= at(10, 10 * (i + 1), 30) && starts[i] < at(10, 10 * (i + 1), 30, 125),
                     qPrintable(starts[i].toString()));
        }
        // One Sent line per identification.
        QCOMPARE(f.logLinesFrom("CW ID").size(), 3);
    }

    void intervalZero_neverIdentifiesButTheMenuStillSends()
    {
        IdentificationFixture f(at(10, 0, 31), {{Setting::CWIDTime, "0"}});
        // Line events recorded while the port opened; with interval 0, ticks may add none.
        const qsizetype keyedAtOpen = f.lineEvents().size();
        f.runUntil(at(10, 15, 0));
        QCOMPARE(f.lineEvents().size(), keyedAtOpen);
        f.sendFromMenu();
        QCOMPARE(f.keying().durations, expectedDurations(DeEmwinTest, 8));
        // The countdown keeps showing 0 after a menu send.
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "0");
        f.runUntil(at(10, 30, 0));
        QCOMPARE(f.keying().durations, expectedDurations(DeEmwinTest, 8)); // nothing after it
    }

    void intervalChange_restartsTheCountdown()
    {
        IdentificationFixture f(at(10, 0, 31), {{Setting::CWIDTime, "10"}});
        f.runUntil(at(10, 2, 0));
        // Two minutes into a 10-minute interval, the text is padded to two characters.
        QCOMPARE(f.engine->identificationCountdown().minutesText(), " 9");
        // Changing the interval through the setup form restarts the countdown at the new value at
        // once.
        f.engine->setupForm().setText(Setting::CWIDTime, "3");
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "3");
        f.firstEvent = f.port->events.size();
        f.runUntil(at(10, 4, 30));
        // keying() reads the events anew on each call, so it can be checked both before and after
        // the due time.
        QVERIFY(f.keying().durations.isEmpty());
        f.runUntil(at(10, 4, 31));
        // Unkeyed within the first tick of 10:04:30.
        QVERIFY(f.keying().unkeyed >= at(10, 4, 30) && f.keying().unkeyed < at(10, 4, 30, 125));
    }

    void noTickRunsDuringTheIdentification()
    {
        IdentificationFixture f(at(10, 0, 31), {{Setting::CWIDTime, "1"}, {Setting::TxDelay, "200"}});
        // The keyword list is loaded by hand so the pattern applies to the product written below.
        f.env.writeBytes("KvList4.txt", "PRODUCT*\r\n");
        f.engine->keywordLists().load();
        f.runUntil(at(10, 1, 20));
        // The product is large enough to stay under way across the identification.
        f.env.writeBytes("QmData/RxFiles/PRODUCT.TXT", QByteArray(200 * 1024, 'p'));
        f.runUntil(at(10, 1, 30));
        QVERIFY(!f.port->writes().isEmpty()); // the product is under way
        f.firstEvent = f.port->events.size();

        // At every 125 ms step, whenever the label shows Station ID, the main timer must be
        // stopped.
        while (f.env.clock.now() < at(10, 1, 50)) {
            f.runUntil(f.env.clock.now().addMSecs(125));
            if (f.engine->labels().text("lblActivefile") == "Station ID")
                QVERIFY(!f.engine->isTimerActive());
        }
        const Keying keying = f.keying();
        QCOMPARE(keying.durations, expectedDurations(DeEmwinTest, 8));
        // No packet went out from the unkeying until the transmitter was keyed for data
        // and the key-up delay had passed; then the product went on.
        qsizetype writesAfter = 0;
        for (const Event &event : f.port->events.mid(f.firstEvent)) {
            if (event.kind != Event::Kind::Write)
                continue;
            // Writes may come only before the unkeying, or from the 200 ms TxDelay after keying
            // for data on.
            QVERIFY(event.time < keying.unkeyed || event.time >= keying.keyedForData.addMSecs(200));
            writesAfter += event.time > keying.unkeyed ? 1 : 0;
        }
        // Writes after the unkeying, all past the delay by the check above, show that the product
        // resumed.
        QVERIFY(writesAfter > 0);
    }

    void failures_stillRunTheClosingSteps_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QList<qint64>>("durations");
        // For the empty table KvMorse.txt is removed, and its empty durations stand for the {0}
        // expected: unkeyed and keyed again at the same moment.
        QTest::newRow("missing table") << QByteArray() << "DE EMWIN TEST" << "Error # 53" << QList<qint64>{};
        QTest::newRow("character not in table is left out")
            << installedTable() << "E~T" << "Character not in the Morse table" << expectedDurations({{".", "-"}}, 8);
        QTest::newRow("short line keys what it holds")
            << QByteArray("E.\r\nT-     \r\n") << "ET" << "Morse table line shorter than 7 columns"
            << expectedDurations({{".", "-"}}, 8);
    }

    void failures_stillRunTheClosingSteps()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, text);
        QFETCH(QString, reported);
        QFETCH(QList<qint64>, durations);
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, text}, {Setting::CWIDTime, "7"}});
        if (table.isEmpty())
            QFile::remove(f.env.path("KvMorse.txt"));
        else
            f.env.writeBytes("KvMorse.txt", table);
        f.sendFromMenu();

        const QStringList errors = f.logLinesFrom("SendCWID");
        // Exactly one error line, containing the row's reported text.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(reported), qPrintable(errors.first()));
        const Keying keying = f.keying();
        if (durations.isEmpty()) // unkeyed, then keyed for data again at once
            QCOMPARE(keying.durations, QList<qint64>{0});
        else
            QCOMPARE(keying.durations, durations);
        verifyClosingSteps(f, keying);
    }

    void portLostWhileKeying_stopsAndRunsTheClosingSteps()
    {
        IdentificationFixture f(at(10, 0, 10), {{Setting::CWIDText, "DE EMWIN TEST"}, {Setting::CWIDTime, "7"}});
        f.firstEvent = f.port->events.size();
        f.engine->sendMorseIdentification();
        // The device is lost one second into the keying, at 10:00:11.300.
        f.env.clock.advance(1000);
        f.port->loseDevice();
        const qsizetype eventsAtLoss = f.port->events.size();
        // Stepped as in sendFromMenu, until the timer restarts.
        for (int step = 0; step < 100000 && !f.engine->isTimerActive(); ++step)
            f.env.clock.advance(1);
        QVERIFY(f.engine->isTimerActive());
        // No line change or write is recorded after the loss.
        QCOMPARE(f.port->events.size(), eventsAtLoss);
        QCOMPARE(f.env.clock.now(), at(10, 0, 11, 300).addMSecs(300)); // the key-up delay from the loss
        QVERIFY(f.port->requestToSend() && f.port->dataTerminalReady()); // keyed again when reopened
        // The loss is logged once under Comm1, and nothing is logged as sent.
        QCOMPARE(f.logLinesFrom("Comm1").size(), 1);
        QVERIFY(f.logLinesFrom("CW ID").isEmpty());
        // The countdown is reset to CWIDTime even though the identification did not finish.
        QCOMPARE(f.engine->identificationCountdown().minutesText(), "7");
        QCOMPARE(f.engine->labels().text("lblActivefile"), "");
        QCOMPARE(f.engine->labels().background("lblActivefile"), Indicators::Resumed);
    }

private:
    // Every identification, finished or failed, must end keyed for data with the main timer
    // running, the countdown back at the CWIDTime setting and the label cleared on the Resumed
    // background.
    static void verifyClosingSteps(IdentificationFixture &f, const Keying &keying)
    {
        QVERIFY(keying.keyedForData.isValid());
        QVERIFY(f.engine->isTimerActive());
        QCOMPARE(f.engine->identificationCountdown().minutesText(), f.engine->setupForm().text(Setting::CWIDTime));
        QCOMPARE(f.engine->labels().text("lblActivefile"), "");
        QCOMPARE(f.engine->labels().background("lblActivefile"), Indicators::Resumed);
    }
};

QTEST_GUILESS_MAIN(StationIdentificationTest)
#include "tst_stationidentification.moc"
