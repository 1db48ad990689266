#include "common/RegistryStore.h"
#include "common/wire/EmwinPacket.h"
#include "common/wire/FeedDatagram.h"
#include "common/RegistryKeys.h"
#include "ingest/receive/tests/PacketStream.h"
#include "tests/support/LineEngine.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/PseudoTerminalPair.h"
#include "tests/support/SerialPackets.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

const QString One = QStringLiteral("ZFPONEXX.TXT");
const QString Two = QStringLiteral("ZFPTWOXX.TXT");
const QString Zip = QStringLiteral("RADARIMG.ZIP");

// The line between the engine and Drumlake: passes every byte on, except that it damages one
// data byte of the first packet that starts with marker. It holds back the last packet's worth
// until more comes, so that the damage is done before the packet leaves.
class DamagingLine : public QObject
{
public:
    DamagingLine(const QString &from, const QString &to, QByteArray marker)
        : m_marker(std::move(marker))
    {
        m_in.setPortName(from);
        m_out.setPortName(to);
        if (!m_in.open(QIODevice::ReadOnly) || !m_out.open(QIODevice::WriteOnly))
            qFatal("cannot open the line between the programs");
        connect(&m_in, &QSerialPort::readyRead, this, [this] { pass(m_in.readAll()); });
    }

    // Everything the engine sent, undamaged.
    QByteArray sent;

private:
    void pass(const QByteArray &bytes)
    {
        sent += bytes;
        m_held += bytes;
        constexpr qsizetype DamageAt = 80 + 500; // a data byte, from the start of "/PF"
        qsizetype keep = m_damaged ? 0 : std::min<qsizetype>(m_held.size(), SerialPackets::PacketSize);
        const qsizetype at = m_damaged ? -1 : m_held.indexOf(m_marker);
        if (at >= 0 && m_held.size() > at + DamageAt) {
            m_held[at + DamageAt] = char(m_held.at(at + DamageAt) ^ 0x20);
            m_damaged = true;
            keep = 0;
        } else if (at >= 0) {
            keep = m_held.size() - at;
        }
        m_out.write(m_held.left(m_held.size() - keep));
        m_held = m_held.right(keep);
    }

    QSerialPort m_in;
    QSerialPort m_out;
    QByteArray m_marker;
    QByteArray m_held;
    bool m_damaged = false;
};

} // namespace

// The engine and Drumlake, the real programs, on the two ends of a serial line.
class DrumlakeChainTest : public QObject
{
    Q_OBJECT

private:
    // Dropped into the engine's ingest directory in one step.
    static void drop(const TestEnvironment &env, const QString &name, const QByteArray &bytes)
    {
        env.writeBytes("drop/" + name, bytes);
        QVERIFY(QDir().rename(env.path("drop/" + name), env.path("engine/QmData/RxFiles/" + name)));
    }

    // The "/FD" date the engine gave the last sending of a product (it stamps each sending).
    static QDateTime sentDate(const QByteArray &line, const QString &name)
    {
        QDateTime date;
        for (const SerialPackets::ReceivedPacket &packet : SerialPackets::packetsIn(line)) {
            if (packet.name == name)
                date = SerialPackets::fileDate(packet);
        }
        return date;
    }

    static QByteArray received(const TestEnvironment &env, const QString &name)
    {
        return env.readBytes("received/" + name);
    }

private slots:
    void threeProducts_crossTheLine_andADamagedOneComesWholeWhenSentAgain()
    {
        TestEnvironment env;
        for (const char *dir : {"engine-line", "drumlake-line", "drop", "received", "engine/QmData/RxFiles"})
            QVERIFY(QDir().mkpath(env.path(dir)));
        PseudoTerminalPair engineLine(env.path("engine-line"));
        PseudoTerminalPair drumlakeLine(env.path("drumlake-line"));
        QUdpSocket server;
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        QList<QByteArray> datagrams;
        connect(&server, &QUdpSocket::readyRead, this, [&server, &datagrams] {
            while (server.hasPendingDatagrams())
                datagrams.append(server.receiveDatagram().data());
        });
        {
            RegistryStore store;
            store.write(RegistryKeys::HalvanePorts, "COM2", drumlakeLine.farEnd);
            store.write(RegistryKeys::DrumlakeSettings, "ComPort", "2");
            store.write(RegistryKeys::DrumlakeSettings, "Baud", "115200");
            store.write(RegistryKeys::DrumlakeSettings, "IngestPath", env.path("received"));
            store.write(RegistryKeys::DrumlakeSettings, "PacketHost", "True");
            store.write(RegistryKeys::DrumlakeSettings, "UdpAddress", "127.0.0.1");
            store.write(RegistryKeys::DrumlakeSettings, "UdpPort", QString::number(server.localPort()));
        }
        prepareLineEngine(env, "engine", engineLine.engineEnd, QStringLiteral(FILL_FILE));
        DamagingLine line(engineLine.farEnd, drumlakeLine.engineEnd, "/PF" + Two.toLatin1() + "/PN 2 ");

        QProcess drumlake;
        QProcess engine;
        startHeadless(drumlake, QStringLiteral(DRUMLAKE_PROGRAM), env, "drumlake");
        QTRY_VERIFY_WITH_TIMEOUT(env.readBytes("drumlake/DlLog.txt").contains("opened for receive"), 20000);
        startHeadless(engine, QStringLiteral(KESTROVA_PROGRAM), env, "engine");

        const QByteArray one = PacketStream::text(3000, 'A');
        const QByteArray two = PacketStream::text(2100, 'a');
        const QByteArray zip = PacketStream::zipArchive(PacketStream::text(1500, '0'));
        QVERIFY(zip.endsWith(QByteArray(2, '\0')));
        drop(env, One, one);
        drop(env, Two, two);
        drop(env, Zip, zip);

        QTRY_VERIFY_WITH_TIMEOUT(!received(env, One).isEmpty() && !received(env, Zip).isEmpty(), 60000);
        QCOMPARE(received(env, One), one);
        QCOMPARE(received(env, Zip), zip);
        for (const QString &name : {One, Zip}) {
            QVERIFY(sentDate(line.sent, name).isValid());
            QCOMPARE(QFileInfo(env.path("received/" + name)).lastModified().toUTC(), sentDate(line.sent, name));
        }
        // The damaged product was seen whole but for its second block, and is not written.
        QTRY_VERIFY_WITH_TIMEOUT(SerialPackets::packetsIn(line.sent).size() > 3 + 3 + 2 + 4, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            env.logMessages("drumlake/DlLog.txt", "Receive").contains("Damaged packet " + Two + " 2/3 checksum"), 10000);
        QVERIFY(!QFileInfo::exists(env.path("received/" + Two)));

        drop(env, Two, two);
        QTRY_COMPARE_WITH_TIMEOUT(received(env, Two), two, 60000);
        QCOMPARE(QFileInfo(env.path("received/" + Two)).lastModified().toUTC(), sentDate(line.sent, Two));
        QCOMPARE(QDir(env.path("received")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{Zip, One, Two}));

        stopProgram(engine);
        stopProgram(drumlake);

        // Every good packet went on to the server, in the order the engine sent it, numbered
        // without a gap; the damaged one did not, and the feed ended.
        QTRY_VERIFY_WITH_TIMEOUT(!datagrams.isEmpty() && FeedDatagram::isEndOfFeed(datagrams.constLast()), 10000);
        datagrams.removeLast();
        QList<QByteArray> expected;
        bool damagedSkipped = false;
        for (const SerialPackets::ReceivedPacket &packet : SerialPackets::packetsIn(line.sent)) {
            if (!damagedSkipped && packet.name == Two && packet.block == 2) {
                damagedSkipped = true;
                continue;
            }
            expected.append(packet.bytes);
        }
        QVERIFY(damagedSkipped);
        // The engine's fill went over the line too, and Drumlake wrote none of it (the listing above).
        QVERIFY(std::any_of(expected.cbegin(), expected.cend(),
                            [](const QByteArray &packet) { return packet.mid(9, 12) == "FILLFILE.TXT"; }));
        QList<QByteArray> forwarded;
        int sequence = FeedDatagram::FirstSequence;
        for (const QByteArray &datagram : std::as_const(datagrams)) {
            const std::optional<FeedDatagram::Datagram> parsed = FeedDatagram::parse(datagram);
            QVERIFY(parsed);
            QCOMPARE(parsed->source, 'S');
            QCOMPARE(parsed->sequence, sequence);
            sequence = FeedDatagram::nextSequence(sequence);
            forwarded.append(parsed->packet);
        }
        QVERIFY(forwarded.size() <= expected.size());
        QCOMPARE(forwarded, expected.mid(0, forwarded.size()));
        for (const QString &name : {One, Two, Zip})
            QVERIFY2(std::count_if(forwarded.cbegin(), forwarded.cend(),
                                   [&name](const QByteArray &packet) { return packet.mid(9, 12) == name.toLatin1(); })
                         >= 3 - (name == Zip ? 1 : 0),
                     qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(DrumlakeChainTest)
#include "tst_drumlakechain.moc"
