#pragma once

#include "tests/support/PseudoTerminalPair.h"
#include "common/RegistryStore.h"
#include "tests/support/SerialPackets.h"
#include "engine/config/SettingNames.h"
#include "tests/support/TestEnvironment.h"

#include <QHash>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace quellmark::kestrova {

// What the tests of the engine on a real serial line (a socat pseudo-terminal pair) share.
namespace RealLine {

inline QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Port 1 on the engine's end of the line at full speed, keyed without delay, no fill file;
// with a feed port, every packet also goes as a feed datagram to it on loopback.
inline void storeSettings(const TestEnvironment &env, const QString &engineEnd, quint16 feedPort = 0)
{
    RegistryStore store;
    store.write(StoreKeys::Ports, "COM1", engineEnd);
    store.write(StoreKeys::Settings, Setting::ComBaud, "115200");
    store.write(StoreKeys::Settings, Setting::TxDelay, "0");
    store.write(StoreKeys::Settings, Setting::FillFile, env.path("no-fill-file"));
    if (feedPort == 0)
        return;
    store.write(StoreKeys::Settings, Setting::PacketHost, "1");
    store.write(StoreKeys::Settings, Setting::UdpAddress, "127.0.0.1");
    store.write(StoreKeys::Settings, Setting::UdpPort, QString::number(feedPort));
}

// The feed datagrams that arrive on a loopback port.
struct FeedRecorder
{
    FeedRecorder() { bound = socket.bind(QHostAddress::LocalHost, 0); }

    quint16 port() const { return socket.localPort(); }
    qsizetype collect()
    {
        while (socket.hasPendingDatagrams())
            datagrams.append(socket.receiveDatagram().data());
        return datagrams.size();
    }
    // Empty when datagram i carries sequence i + 1 and packet i of the line, for every i.
    QString mismatchWith(const QList<SerialPackets::ReceivedPacket> &packets) const
    {
        for (int i = 0; i < packets.size(); ++i) {
            const QByteArray head = QStringLiteral("R00%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1();
            if (datagrams.value(i).left(5) != head || datagrams.value(i).mid(5) != packets[i].bytes)
                return QStringLiteral("datagram %1 is not %2 with packet %3:%4")
                    .arg(i)
                    .arg(QString::fromLatin1(head), packets[i].name)
                    .arg(packets[i].block);
        }
        return {};
    }

    QUdpSocket socket;
    bool bound = false;
    QList<QByteArray> datagrams;
};

// The system's clock, installed for its lifetime, counting the timed callbacks that have
// run by their delay: a test in real time waits for a step of the engine instead of sleeping.
class CountingClock : public SystemClock
{
public:
    CountingClock() { Clock::install(this); }
    ~CountingClock() override { Clock::install(nullptr); }
    CountingClock(const CountingClock &) = delete;
    CountingClock &operator=(const CountingClock &) = delete;

    void callAfter(int milliseconds, const QObject *context, std::function<void()> callback) override
    {
        SystemClock::callAfter(milliseconds, context, [this, milliseconds, callback = std::move(callback)] {
            callback();
            ++m_ran[milliseconds];
        });
    }
    // The callbacks of that delay that have run.
    int ranAfter(int milliseconds) const { return m_ran.value(milliseconds); }

private:
    QHash<int, int> m_ran;
};

// A test's station: its own program directory and store, the line and the feed, in
// real time.
struct Station
{
    Station()
    {
        Clock::install(nullptr);
        storeSettings(env, pair.engineEnd, feed.port());
    }

    TestEnvironment env;
    PseudoTerminalPair pair{env.programDir()};
    FeedRecorder feed;
};

} // namespace RealLine

} // namespace quellmark::kestrova
