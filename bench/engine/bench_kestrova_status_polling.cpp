// The status page must not take line time: the engine sends a long product on a 9600 baud
// 8N1 line in real time, ticked by its own timer, once alone, once with its figures polled
// ten times a second and once with bursts of 100 concurrent page loads every second. The
// line utilisation with the page in use should stay within 1% of the utilisation without.
#include "bench/engine/EngineBenchSupport.h"
#include "bench/status/StatusPoller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

constexpr int MeasureSeconds = 20;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Per cent of the line's capacity that carried packet bytes over the measured seconds.
double measureUtilisation(const BenchEngine &bench)
{
    const LineMeter meter(*bench.port);
    QElapsedTimer elapsed;
    elapsed.start();
    runFor(MeasureSeconds * 1000);
    const qint64 bytes = meter.bytes();
    return 100.0 * double(bytes) / (LineBytesPerSecond * double(elapsed.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 statusPort = freePort();
    BenchEngine bench({{Setting::ComBaud, QStringLiteral("9600")},
                       {Setting::ComStopBit, QStringLiteral("1")},
                       {Setting::TxDelay, QStringLiteral("0")},
                       {Setting::TxUpTime, QStringLiteral("0")},
                       {QStringLiteral("StatusPort"), QString::number(statusPort)}},
                      BenchEngine::Time::Real);
    if (!queueLongProduct(bench, 400 * 1024))
        return 1;
    // Let the start-up finish, the file reach its queue and the line fill.
    runFor(3000);
    if (bench.engine->statusPort() != statusPort)
        return 1;

    std::printf("Kestrova at 9600 8N1 and its status page, %d s each\n", MeasureSeconds);
    const double alone = measureUtilisation(bench);
    std::printf("%-26s line utilisation %6.2f%%\n", "without polling", alone);
    bool withinTarget = alone > 0;
    for (const StatusPoller::Load &polling : StatusPoller::Loads) {
        const StatusPoller poller(statusPort, polling.loadsPerBatch, polling.intervalMs);
        const double polled = measureUtilisation(bench);
        const double change = alone > 0 ? 100.0 * (polled - alone) / alone : 0;
        std::printf("%-26s line utilisation %6.2f%%; page loads answered %ld, failed %ld; change %+.2f%% "
                    "(target within 1%%)\n",
                    polling.caption, polled, poller.completed(), poller.failed(), change);
        withinTarget = withinTarget && std::fabs(change) <= 1.0 && poller.completed() > 0;
    }
    std::fflush(stdout);
    return withinTarget ? 0 : 2;
}
