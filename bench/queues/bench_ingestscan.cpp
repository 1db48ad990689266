// Cost of one CheckForNewFiles call while 10,000 files wait in the ingest directory.
// Target: under 2 ms per call, so that a backlog never slows the 125 ms tick.
//
//     bench_ingestscan [waiting files] [measured calls]

#include "engine/config/EngineSettings.h"
#include "engine/queues/IngestScan.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/queues/QueueDirectories.h"
#include "common/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <numeric>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Ten product prefixes shared by the keyword lists and the waiting file names, so that waiting
// names can match list patterns.
const QStringList Products = {"ZFP", "SAH", "AFD", "RWR", "SFT", "NOW", "HWO", "FWF", "CLI", "TAF"};

// About two hundred keywords spread over the lists, the way a station's lists look.
void writeLists(const QString &programDir)
{
    // Every list gets 15 lines; the copies list gets XCOPY keywords with a C=2 suffix, each other
    // list gets name patterns.
    for (int list = 0; list < KeywordLists::ListCount; ++list) {
        QByteArray lines;
        for (int k = 0; k < 15; ++k) {
            // For list 0 and k = 0 the pattern is Products[0] plus 'A', giving ZFPA[A-M]?#*.TXT; k
            // picks both the letter and, offset by the list number, the prefix.
            const QString keyword = list == KeywordLists::CopiesList
                ? QStringLiteral("XCOPY%1* | C=2").arg(k)
                : QStringLiteral("%1%2[A-M]?#*.TXT").arg(Products[(list + k) % Products.size()]).arg(char('A' + k));
            lines += keyword.toUtf8() + "\r\n";
        }
        // Each list is stored as KvList<n>.txt in the program directory, with CRLF line ends.
        QFile file(programDir + QStringLiteral("/KvList%1.txt").arg(list));
        if (file.open(QIODevice::WriteOnly))
            file.write(lines);
    }
}

void writeWaitingFiles(const QString &ingest, int count)
{
    // Every waiting file has the same 2600-byte body.
    const QByteArray body(2600, 'x');
    for (int i = 0; i < count; ++i) {
        // File 0 is ZFPAAX00000.TXT and file 23 is RWRCKX00023.TXT: the prefix cycles every 10
        // files, the second letter runs A to O per ten files, the third A to M.
        const QString name = QStringLiteral("%1%2%3X%4.TXT")
                                 .arg(Products[i % Products.size()])
                                 .arg(char('A' + (i / 10) % 15))
                                 .arg(char('A' + i % 13))
                                 .arg(i, 5, 10, QLatin1Char('0'));
        QFile file(ingest + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Defaults are 10000 waiting files and 1000 measured calls.
    const int waiting = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int calls = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    QTemporaryDir programDir;
    // Set before RegistryStore and EngineSettings are created, so the startup values come from
    // this temporary store.
    qputenv("QUELLMARK_REGISTRY", programDir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    EngineSettings settings(programDir.path());
    RegistryStore store;
    settings.readStartupValues(store);
    QDir().mkpath(settings.config().ingestDirectory());
    for (const QString &directory : QueueDirectories::all(settings.config()))
        QDir().mkpath(directory);
    writeLists(programDir.path());
    // The lists are loaded only after writeLists has put them on disk.
    KeywordLists lists(programDir.path());
    lists.load();
    writeWaitingFiles(settings.config().ingestDirectory(), waiting);
    IngestScan scan(settings.config(), lists);

    QList<qint64> nanoseconds;
    QElapsedTimer timer;
    // Each call is timed on its own; files the scan takes out of the ingest directory are not
    // replaced, so later calls may see fewer.
    for (int i = 0; i < calls; ++i) {
        timer.start();
        scan.CheckForNewFiles();
        nanoseconds.append(timer.nsecsElapsed());
    }
    const qint64 total = std::accumulate(nanoseconds.cbegin(), nanoseconds.cend(), qint64(0));
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 3); };
    // Counted after all calls, so waiting - left is the number of files the calls took out of the
    // ingest directory.
    const int left = int(QDir(settings.config().ingestDirectory()).entryList(QDir::Files).size());

    QTextStream out(stdout);
    out << "CheckForNewFiles with " << waiting << " files waiting, " << calls << " calls (" << waiting - left
        << " files handled)\n"
        << "  mean   " << ms(total / calls) << " ms\n"
        << "  median " << ms(nanoseconds[calls / 2]) << " ms\n"
        << "  p99    " << ms(nanoseconds[calls * 99 / 100]) << " ms\n"
        << "  max    " << ms(nanoseconds.last()) << " ms\n"
        << "  target under 2 ms: " << (nanoseconds[calls * 99 / 100] < 2000000 ? "met" : "NOT met") << " (p99)\n";
    return 0;
}
