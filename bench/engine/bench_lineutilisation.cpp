// Share of a 9600 baud 8N1 serial line that carries packet bytes while a queue never runs
// dry, over a simulated minute. Target: at least 97%; the tick and the 50-byte hold-off
// are the only gaps.
#include "EngineBenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchEngine bench({{Setting::ComBaud, QStringLiteral("9600")},
                       {Setting::ComStopBit, QStringLiteral("1")},
                       {Setting::TxDelay, QStringLiteral("0")},
                       {Setting::TxUpTime, QStringLiteral("0")}});
    QFile product(bench.dir.filePath(QStringLiteral("QmData/KvPri1/LONG.TXT")));
    if (!product.open(QIODevice::WriteOnly))
        return 1;
    product.write(QByteArray(400 * 1024, 'x'));
    product.close();

    // Let the file reach its queue and its first packet reach the line.
    while (bench.port->writes().isEmpty()) {
        bench.engine->tick();
        bench.clock.advance(125);
    }
    const QDateTime end = bench.clock.now().addSecs(60);
    // What was queued at the start leaves the line inside the minute; what is queued at
    // the end has not used it yet.
    qint64 packetBytes = bench.port->outBufferCount();
    const qsizetype writesBefore = bench.port->writes().size();
    while (bench.clock.now() < end) {
        bench.engine->tick();
        bench.clock.advance(125);
    }
    const QList<QByteArray> writes = bench.port->writes();
    for (qsizetype i = writesBefore; i < writes.size(); ++i)
        packetBytes += writes[i].size();
    packetBytes -= bench.port->outBufferCount();
    const double capacity = 9600.0 / 10.0 * 60.0; // 8N1: ten bits a character
    QTextStream(stdout) << "line utilisation at 9600 8N1 over 60 s: " << (100.0 * double(packetBytes) / capacity)
                        << "% (" << writes.size() - writesBefore << " packets written)\n";
    return 0;
}
