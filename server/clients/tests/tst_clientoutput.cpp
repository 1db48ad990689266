#include "server/clients/ClientOutput.h"
#include "common/wire/EmwinPacket.h"
#include "server/testsupport/FeedPackets.h"
#include "tests/support/FreePorts.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

constexpr qint64 NoLimit = 1 << 30;

// A loopback connection with the smallest buffers the system allows on both ends, so the
// server's socket soon takes only part of what it is given. The client reads only when told.
class NarrowConnection
{
public:
    NarrowConnection()
        : m_client(socket(AF_INET, SOCK_STREAM, 0))
    {
        m_server.listen(QHostAddress::LocalHost, freeTcpPort());
        setBuffer(m_client, SO_RCVBUF);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_server.serverPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || !m_server.waitForNewConnection(5000))
            return;
        fcntl(m_client, F_SETFL, fcntl(m_client, F_GETFL) | O_NONBLOCK);
        m_socket = m_server.nextPendingConnection();
        setBuffer(int(m_socket->socketDescriptor()), SO_SNDBUF);
        m_output = new ClientOutput(m_socket);
    }
    ~NarrowConnection() { close(m_client); }

    ClientOutput *output() { return m_output; }

    // Reads until `expected` bytes have come or five seconds have passed; the event loop
    // runs meanwhile, so the output can pass on what waits.
    QByteArray readAll(qsizetype expected)
    {
        QByteArray received;
        [[maybe_unused]] const bool complete = QTest::qWaitFor(
            [&] {
                char buffer[4096];
                ssize_t got;
                while ((got = read(m_client, buffer, sizeof buffer)) > 0)
                    received.append(buffer, got);
                return received.size() >= expected;
            },
            5000);
        return received;
    }

private:
    static void setBuffer(int descriptor, int option)
    {
        const int smallest = 1;
        setsockopt(descriptor, SOL_SOCKET, option, &smallest, sizeof smallest);
    }

    QTcpServer m_server;
    int m_client;
    QTcpSocket *m_socket = nullptr; // the server's child
    ClientOutput *m_output = nullptr; // the socket's child
};

QByteArray packet(int block)
{
    return emwinPacket("ZFPSFOAL.TXT", block, 999, char('A' + block % 26));
}

// Writes numbered packets until the socket does not take all of one; returns what was written.
QByteArray writeUntilSomethingWaits(ClientOutput &output, int &block)
{
    QByteArray written;
    while (output.unsent() == 0 && block < 1000) {
        const QByteArray next = packet(++block);
        if (!output.write(next, NoLimit))
            break;
        written += next;
    }
    return written;
}

// How often the event loop goes to sleep while it runs for that long: once per event, or
// without end when something keeps it busy.
int sleepsWithin(int milliseconds)
{
    int sleeps = 0;
    QEventLoop loop;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&sleeps] { ++sleeps; });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return sleeps;
}

} // namespace

class ClientOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void socketTakesPartOfAPacket_theRestFollowsInOrder()
    {
        NarrowConnection connection;
        ClientOutput *output = connection.output();
        QVERIFY(output);
        int block = 0;
        QByteArray everything = writeUntilSomethingWaits(*output, block);
        QVERIFY2(output->passedOn() % EmwinPacket::PacketSize != 0, "the socket took whole packets only");
        // More packets while the first ones still wait: they queue behind them.
        for (int more = 0; more < 5; ++more) {
            everything += packet(++block);
            QVERIFY(output->write(everything.right(EmwinPacket::PacketSize), NoLimit));
        }
        QCOMPARE(output->passedOn() + output->unsent(), everything.size());

        QCOMPARE(connection.readAll(everything.size()), everything);
        QCOMPARE(output->unsent(), 0);
        QCOMPARE(output->passedOn(), everything.size());
    }

    // A text that would take what waits past the limit is refused whole; what waits
    // already still arrives complete, and later texts that fit are taken again.
    void limit_refusesTextThatWouldPassIt()
    {
        NarrowConnection connection;
        ClientOutput *output = connection.output();
        QVERIFY(output);
        int block = 0;
        QByteArray accepted = writeUntilSomethingWaits(*output, block);
        QVERIFY(output->unsent() > 0);
        const qint64 limit = output->unsent() + EmwinPacket::PacketSize;
        accepted += packet(++block);
        QVERIFY(output->write(accepted.right(EmwinPacket::PacketSize), limit));
        QVERIFY(!output->write(packet(++block), limit));
        QCOMPARE(output->unsent() + output->passedOn(), accepted.size());

        QCOMPARE(connection.readAll(accepted.size()), accepted);
        const QByteArray later = packet(++block);
        QVERIFY(output->write(later, limit));
        QCOMPARE(connection.readAll(later.size()), later);
    }

    // Once what waited has gone, a socket with room to spare is no longer watched, so the
    // event loop of an idle server sleeps between its ticks instead of spinning.
    void everythingPassedOn_eventLoopSleeps()
    {
        NarrowConnection connection;
        ClientOutput *output = connection.output();
        QVERIFY(output);
        int block = 0;
        const QByteArray written = writeUntilSomethingWaits(*output, block);
        QVERIFY(output->unsent() > 0);
        QCOMPARE(connection.readAll(written.size()), written);
        QCOMPARE(output->unsent(), 0);

        const int sleeps = sleepsWithin(200);
        QVERIFY2(sleeps <= 5, qPrintable(QStringLiteral("the event loop woke %1 times").arg(sleeps)));
    }
};

QTEST_GUILESS_MAIN(ClientOutputTest)
#include "tst_clientoutput.moc"
