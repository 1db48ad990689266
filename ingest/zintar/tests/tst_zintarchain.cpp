#include "common/RegistryStore.h"
#include "common/wire/EmwinPacket.h"
#include "common/RegistryKeys.h"
#include "ingest/receive/tests/PacketStream.h"
#include "ingest/upstream/testsupport/StandInUpstream.h"
#include "tests/support/LineEngine.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/PseudoTerminalPair.h"
#include "tests/support/SerialPackets.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTimeZone>

#include <sys/inotify.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

struct UpstreamProduct
{
    QString name;
    QByteArray bytes;
    QDateTime date;
};

// A text product, a zip archive whose last bytes are NUL, and a product dated exactly at
// midnight UTC, whose "/FD" field holds the date alone. All of them older than the engine's
// purge age, as repeated products of an upstream network often are.
QList<UpstreamProduct> upstreamProducts()
{
    const QByteArray zip = PacketStream::zipArchive(PacketStream::text(1800, '0'));
    return {
        {QStringLiteral("ZFPCHNXX.TXT"), PacketStream::text(2500, 'A'),
         QDateTime(QDate(2026, 3, 2), QTime(14, 11, 25), QTimeZone::utc())},
        {QStringLiteral("RADCHAIN.ZIP"), zip, QDateTime(QDate(2026, 7, 9), QTime(3, 5, 59), QTimeZone::utc())},
        {QStringLiteral("MIDNIGHT.TXT"), PacketStream::text(700, 'k'),
         QDateTime(QDate(2026, 11, 30), QTime(0, 0), QTimeZone::utc())},
    };
}

// The upstream's stream: the blocks of the first two products interleaved, then the third.
QByteArray upstreamStream(const QList<UpstreamProduct> &products)
{
    QList<QList<QByteArray>> packets;
    for (const UpstreamProduct &product : products)
        packets << PacketStream::packets(product.name, product.bytes, product.date);
    QByteArray stream;
    for (qsizetype n = 0; n < std::max(packets[0].size(), packets[1].size()); ++n) {
        for (int product : {0, 1}) {
            if (n < packets[product].size())
                stream += packets[product][n];
        }
    }
    for (const QByteArray &packet : std::as_const(packets[2]))
        stream += packet;
    return stream;
}

// The names that appear in the ingest directory while the test runs, told apart by how they
// came: created there (and so written there) or renamed into it whole.
class IngestWatch
{
public:
    explicit IngestWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_notifier(m_fd, QSocketNotifier::Read)
    {
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_CREATE | IN_MOVED_TO) < 0)
            qFatal("cannot watch %s", qPrintable(path));
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readEvents(); });
    }
    ~IngestWatch() { ::close(m_fd); }

    QStringList created;
    QStringList renamedIn;

private:
    void readEvents()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = QFile::decodeName(event->len > 0 ? event->name : "");
                (event->mask & IN_CREATE ? created : renamedIn).append(name);
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

    int m_fd;
    QSocketNotifier m_notifier;
};

QList<SerialPackets::ReceivedPacket> packetsOf(const QList<SerialPackets::ReceivedPacket> &line, const QString &name)
{
    QList<SerialPackets::ReceivedPacket> packets;
    std::copy_if(line.cbegin(), line.cend(), std::back_inserter(packets),
                 [&name](const SerialPackets::ReceivedPacket &packet) { return packet.name == name; });
    return packets;
}

} // namespace

// A stand-in upstream ByteBlaster server, Zintar and the engine, the real programs: what the
// upstream network sends goes out on the engine's serial line.
class ZintarChainTest : public QObject
{
    Q_OBJECT

private slots:
    void upstreamProducts_goOutOnTheEnginesLine_wholeAndOnce()
    {
        TestEnvironment env;
        StandInUpstream upstream;
        const QList<UpstreamProduct> products = upstreamProducts();
        QVERIFY(products[1].bytes.endsWith(QByteArray(2, '\0')));
        for (const char *dir : {"line", "ingest", "engine"})
            QVERIFY(QDir().mkpath(env.path(dir)));
        PseudoTerminalPair line(env.path("line"));
        prepareLineEngine(env, "engine", line.engineEnd, QStringLiteral(FILL_FILE));
        {
            RegistryStore store;
            // Zintar fills the engine's ingest directory without being told where it is.
            store.write(RegistryKeys::KestrovaSettings, "IngestPath", env.path("ingest"));
            store.write(RegistryKeys::KestrovaSettings, "LogProgram", "1");
            store.write(RegistryKeys::ZintarSettings, "Servers", upstream.entry());
            store.write(RegistryKeys::ZintarSettings, "Email", "chain@station.example");
        }
        IngestWatch ingest(env.path("ingest"));
        FarEndReader receiver(line.farEnd);

        QProcess engine;
        startHeadless(engine, QStringLiteral(KESTROVA_PROGRAM), env, "engine");
        QProcess zintar;
        startHeadless(zintar, QStringLiteral(ZINTAR_PROGRAM), env, "zintar");
        QVERIFY(upstream.waitForLink());
        QVERIFY(upstream.waitForReceived(1));

        // The upstream sends its products twice, as servers repeat them.
        const QDateTime sentFrom = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
        const QByteArray stream = upstreamStream(products);
        upstream.send(stream + stream);

        const auto lineCarriesAll = [&] {
            const QList<SerialPackets::ReceivedPacket> packets = SerialPackets::packetsIn(receiver.received);
            return std::all_of(products.cbegin(), products.cend(), [&packets](const UpstreamProduct &product) {
                return packetsOf(packets, product.name).size() >= EmwinPacket::blockTotal(product.bytes.size());
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(lineCarriesAll(), 60000);
        // Then the engine runs out of products and sends its fill, and the ingest directory is empty.
        const qsizetype productsEnd = receiver.received.size();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.mid(productsEnd).count("/PFFILLFILE.TXT") >= 2, 30000);
        const auto ingestEntries = [&env] {
            return QDir(env.path("ingest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        QTRY_COMPARE_WITH_TIMEOUT(ingestEntries(), QStringList(), 10000);
        const QDateTime sentUntil = QDateTime::currentDateTimeUtc();

        stopProgram(zintar);
        stopProgram(engine);

        // Nothing but the products ever showed in the ingest directory, each once, renamed in
        // whole: no file was written there, so the engine never saw one half-written.
        QCoreApplication::processEvents();
        QCOMPARE(ingest.created, QStringList());
        QStringList names;
        for (const UpstreamProduct &product : products)
            names << product.name;
        QStringList renamedIn = ingest.renamedIn;
        renamedIn.sort();
        names.sort();
        QCOMPARE(renamedIn, names);

        const QList<SerialPackets::ReceivedPacket> packets = SerialPackets::packetsIn(receiver.received);
        const QStringList zintarWrote = env.logMessages("zintar/ZtLog.txt", "WriteProduct");
        const QStringList engineSent = env.logMessages("engine/KvLog.txt", "Sending");
        for (const UpstreamProduct &product : products) {
            // Zintar wrote each product once, whole, with the date the upstream gave it: the
            // engine's queue still shows that date when the product's sending starts.
            const QString wrote = QStringLiteral("Wrote %1, %2 bytes").arg(product.name).arg(product.bytes.size());
            QCOMPARE(zintarWrote.count(wrote), 1);
            const QString sending = product.name + QStringLiteral("  - 5 - ")
                + product.date.toLocalTime().toString(QStringLiteral("MM/dd/yy HH:mm:ss"));
            QVERIFY2(engineSent.count(sending) == 1, qPrintable(engineSent.join(u'\n') + "\nmissing: " + sending));

            // On the line each block once, in order, and the blocks rebuild the product.
            const QList<SerialPackets::ReceivedPacket> own = packetsOf(packets, product.name);
            const qint32 total = EmwinPacket::blockTotal(product.bytes.size());
            QCOMPARE(own.size(), total);
            for (qint32 n = 1; n <= total; ++n) {
                QCOMPARE(own[n - 1].block, n);
                QCOMPARE(own[n - 1].total, total);
                // The engine dates each sending by its start.
                const QDateTime date = SerialPackets::fileDate(own[n - 1]);
                QVERIFY2(date >= sentFrom && date <= sentUntil,
                         qPrintable(product.name + ": " + date.toString(Qt::ISODate)));
            }
            QCOMPARE(SerialPackets::reassembled(packets, product.name, product.bytes.size()), product.bytes);
        }
    }
};

QTEST_GUILESS_MAIN(ZintarChainTest)
#include "tst_zintarchain.moc"
