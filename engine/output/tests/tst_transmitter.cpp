/*
 * Tests the order in which Transmitter changes the modem lines and opens or closes a
 * RecordingComPort. The Keyed fixture opens port 3 keyed and then clears the recorded events, so
 * each test sees only the steps caused by its own change. Step reduces each event to its kind and
 * on flag, so whole sequences compare as lists. The data-driven keyChanges covers unkeying, keying
 * again, pausing, resuming and shutting down. Two further tests cover reopening on another port
 * and a port number that is refused.
 */
#include "common/RunTimeError.h"
#include "engine/config/OutputErrors.h"
#include "engine/config/PortSettings.h"
#include "engine/output/Transmitter.h"
#include "engine/output/recording/RecordingComPort.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

using Kind = RecordingComPort::Event::Kind;

// A line change or another event, as the port records it.
struct Step
{
    // For events without a line state, such as Open and Close, on stays false, so those steps
    // compare by kind alone.
    Kind kind;
    bool on = false;
    bool operator==(const Step &other) const { return kind == other.kind && on == other.on; }
};

// The texts are the port number, rate 1200, parity N, 8 data bits and 2 stop bits.
PortSettings portSettings(const QString &portNumber)
{
    return PortSettings::fromTexts({portNumber, QStringLiteral("1200"), QStringLiteral("N"), QStringLiteral("8"),
                                    QStringLiteral("2")});
}

struct Keyed
{
    Keyed()
    {
        transmitter.openKeyed(portSettings(QStringLiteral("3")));
        // Clearing after the open means the lines start keyed but no steps are recorded yet.
        port.events.clear();
    }

    QList<Step> steps() const
    {
        QList<Step> result;
        for (const RecordingComPort::Event &event : port.events)
            result.append({event.kind, event.on});
        return result;
    }

    TestEnvironment env;
    RecordingComPort port;
    Transmitter transmitter{port};
};

} // namespace

// Registers Step with the meta-type system, so lists of it can serve as a QTest data column.
Q_DECLARE_METATYPE(Step)

class TransmitterTest : public QObject
{
    Q_OBJECT

private slots:
    void keyChanges_data()
    {
        QTest::addColumn<std::function<void(Transmitter &)>>("change");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("terminalReady");
        // Unkeying drops request-to-send before data-terminal-ready, and keying again raises them
        // in the same order.
        QTest::newRow("unkeyed for Morse: request-to-send first")
            << std::function<void(Transmitter &)>([](Transmitter &t) { t.unkey(); })
            << QList<Step>{{Kind::RequestToSend, false}, {Kind::DataTerminalReady, false}} << false << false;
        QTest::newRow("keyed again after Morse: request-to-send first")
            << std::function<void(Transmitter &)>([](Transmitter &t) {
                   t.unkey();
                   t.key();
               })
            << QList<Step>{{Kind::RequestToSend, false}, {Kind::DataTerminalReady, false}, {Kind::RequestToSend, true},
                           {Kind::DataTerminalReady, true}}
            << true << true;
        // A pause drops only request-to-send and leaves data-terminal-ready on, so resuming raises
        // request-to-send alone.
        QTest::newRow("paused: terminal-ready stays on")
            << std::function<void(Transmitter &)>([](Transmitter &t) { t.pause(); })
            << QList<Step>{{Kind::RequestToSend, false}} << false << true;
        QTest::newRow("resumed after the pause")
            << std::function<void(Transmitter &)>([](Transmitter &t) {
                   t.pause();
                   t.resume();
               })
            << QList<Step>{{Kind::RequestToSend, false}, {Kind::RequestToSend, true}} << true << true;
        // Shutting down unkeys in the unkey order and then closes the port.
        QTest::newRow("shut down: unkeyed, then closed")
            << std::function<void(Transmitter &)>([](Transmitter &t) { t.shutDown(); })
            << QList<Step>{{Kind::RequestToSend, false}, {Kind::DataTerminalReady, false}, {Kind::Close}} << false
            << false;
    }
    void keyChanges()
    {
        QFETCH(std::function<void(Transmitter &)>, change);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, keyed);
        QFETCH(bool, terminalReady);
        Keyed k;
        change(k.transmitter);
        QCOMPARE(k.steps(), steps);
        QCOMPARE(k.transmitter.isKeyed(), keyed);
        QCOMPARE(k.port.dataTerminalReady(), terminalReady);
    }

    // The line states set while the port is closed are applied as it opens.
    void openKeyed_opensWithBothLinesOffThenKeys()
    {
        Keyed k;
        k.transmitter.openKeyed(portSettings(QStringLiteral("4")));
        // Reopening closes port 3 first and then opens port 4. On the new port both lines are
        // first set off and then on, data-terminal-ready before request-to-send each time.
        QCOMPARE(k.steps(), (QList<Step>{{Kind::Close}, {Kind::Open}, {Kind::DataTerminalReady, false},
                                         {Kind::RequestToSend, false}, {Kind::DataTerminalReady, true},
                                         {Kind::RequestToSend, true}}));
        QCOMPARE(k.port.configuration().portNumber, 4);
        QVERIFY(k.transmitter.isKeyed());
    }

    // Settings that name no port still close the one open, so nothing goes out on the old one.
    void openKeyed_invalidSettingsLeaveThePortClosed()
    {
        // Port 0 throws InvalidPortNumber only after the old port was closed, and nothing is
        // opened afterwards.
        Keyed k;
        try {
            k.transmitter.openKeyed(portSettings(QStringLiteral("0")));
            QFAIL("no error for port 0");
        } catch (const RunTimeError &error) {
            QCOMPARE(error.number, OutputErrors::InvalidPortNumber);
        }
        QCOMPARE(k.steps(), (QList<Step>{{Kind::Close}}));
        QVERIFY(!k.port.isOpen());
    }
};

QTEST_GUILESS_MAIN(TransmitterTest)
#include "tst_transmitter.moc"
