// Share of a 9600 baud 8N1 serial line that carries packet bytes while a queue never runs
// dry, over a simulated minute. Target: at least 97%; the tick and the 50-byte hold-off
// are the only gaps.
#include "bench/engine/EngineBenchSupport.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace quellmark;
using namespace quellmark::kestrova;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchEngine bench({{Setting::ComBaud, QStringLiteral("9600")},
                       {Setting::ComStopBit, QStringLiteral("1")},
                       {Setting::TxDelay, QStringLiteral("0")},
                       {Setting::TxUpTime, QStringLiteral("0")}});
    if (!queueLongProduct(bench, 400 * 1024))
        return 1;

    // Let the file reach its queue and its first packet reach the line.
    while (bench.port->writes().isEmpty()) {
        bench.engine->tick();
        bench.clock.advance(125);
    }
    const QDateTime end = bench.clock.now().addSecs(60);
    const LineMeter meter(*bench.port);
    while (bench.clock.now() < end) {
        bench.engine->tick();
        bench.clock.advance(125);
    }
    QTextStream(stdout) << "line utilisation at 9600 8N1 over 60 s: "
                        << (100.0 * double(meter.bytes()) / (LineBytesPerSecond * 60.0)) << "% ("
                        << meter.packets() << " packets written)\n";
    return 0;
}
