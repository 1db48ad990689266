// Cost of the two compressions, both of which run inside a tick of the main timer:
// CompressBlock of 100 typical 5 kB text products, and CompressFile of a 1 MB product.
// Target: a tick that compresses a block of 100 products stays under 250 ms.
//
//     bench_compression [rounds]

#include "engine/queues/BlockCompression.h"
#include "engine/config/EngineSetupForm.h"
#include "engine/queues/FileCompression.h"
#include "common/LabelBoard.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueState.h"
#include "common/RegistryStore.h"
#include "engine/queues/TransmitStatistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <numeric>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Twenty words of varying length that productText draws from at random.
const QList<QByteArray> Words = {"PARTLY", "CLOUDY", "HIGHS", "LOWS", "IN", "THE", "UPPER", "60S", "WINDS", "NORTHWEST",
                                 "10", "TO", "15", "MPH", "CHANCE", "OF", "RAIN", "40", "PERCENT", "TONIGHT"};

// Forecast-like text of the given size: words in varying order, lines of about 66 characters.
QByteArray productText(qsizetype size, QRandomGenerator &generator)
{
    QByteArray text;
    // The extra 80 bytes leave room for the last word, its space and a line break past size, so
    // the loop does not reallocate.
    text.reserve(size + 80);
    qsizetype lineStart = 0;
    while (text.size() < size) {
        text += Words[generator.bounded(int(Words.size()))] + ' ';
        // A line break follows the first word that takes the line past 60 characters, so lines end
        // between about 61 and 70 characters.
        if (text.size() - lineStart > 60) {
            text += "\r\n";
            lineStart = text.size();
        }
    }
    // The last word is cut so the text is exactly size bytes: 5000 for a product, 1048576 for the
    // large file.
    text.truncate(size);
    return text;
}

// A file that cannot be opened is skipped without notice.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

struct Timings
{
    QList<qint64> nanoseconds;

    // Works on a sorted copy: the mean is the total over the count, the median is the element at
    // index size / 2 and the maximum is the last.
    QString summary() const
    {
        QList<qint64> sorted = nanoseconds;
        std::sort(sorted.begin(), sorted.end());
        const qint64 total = std::accumulate(sorted.cbegin(), sorted.cend(), qint64(0));
        const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 2); };
        return QStringLiteral("  mean %1 ms, median %2 ms, max %3 ms per call\n")
            .arg(ms(total / sorted.size()), ms(sorted[sorted.size() / 2]), ms(sorted.last()));
    }
    // Takes the maximum from the unsorted list, so it does not depend on summary() having run.
    qint64 max() const { return *std::max_element(nanoseconds.cbegin(), nanoseconds.cend()); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Rounds default to 20; an argument that does not parse gives 0 and is raised to 1.
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 20);

    QTemporaryDir programDir;
    // The store path must be set before RegistryStore and the settings are created, so all reads
    // and writes go to this temporary directory.
    qputenv("QUELLMARK_REGISTRY", programDir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    EngineSettings values(programDir.path());
    EngineSetupForm settings(values);
    RegistryStore store;
    settings.readStartupValues(store);
    settings.loadFields(store);
    // Set to 100, the same number of products written each round.
    settings.setText(Setting::CompressNbrFiles, QStringLiteral("100"));
    for (const QString &directory : QueueDirectories::all(settings.config()))
        QDir().mkpath(directory);
    LabelBoard labels;
    QueueState queues(labels);
    TransmitStatistics statistics(settings.config(), labels);
    BlockCompression block(settings.config(), queues, statistics);
    FileCompression compression(settings.config(), statistics);
    // A fixed seed makes the product texts the same from run to run.
    QRandomGenerator generator(7);
    const QString waiting = QueueDirectories::priority(settings.config(), QueueDirectories::BlockCompression);
    const QString transmit = QueueDirectories::transmit(settings.config());

    Timings blocks;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 100; ++i)
            write(waiting + QStringLiteral("ZFP%1.TXT").arg(i, 3, 10, QLatin1Char('0')), productText(5000, generator));
        // Only checkBlock is timed; writing the products is outside the measurement.
        timer.start();
        block.checkBlock();
        blocks.nanoseconds.append(timer.nsecsElapsed());
        // Deletes the file named at the head of the last priority queue from the transmit
        // directory and drops that entry, so the queue does not grow from round to round.
        QFile::remove(transmit + queues.entries(QueueState::PriorityCount - 1).constFirst());
        queues.removeHead(QueueState::PriorityCount - 1);
    }
    // Read before the file rounds, so the ratio reflects the block compressions only.
    const float blockRatio = statistics.compressionRatio();

    Timings files;
    const QString priority = QueueDirectories::priority(settings.config(), 1);
    for (int round = 0; round < rounds; ++round) {
        // 1 << 20 = 1048576 bytes of text, written over the same name each round.
        write(priority + QStringLiteral("LARGE.TXT"), productText(1 << 20, generator));
        timer.start();
        const std::optional<QString> archive =
            compression.CompressFile(QFile::encodeName(priority + QStringLiteral("LARGE.TXT")), QStringLiteral("LARGE.TXT"));
        files.nanoseconds.append(timer.nsecsElapsed());
        // Removes the archive CompressFile named from the transmit directory before the next
        // round.
        QFile::remove(transmit + archive.value_or(QString()));
    }

    QTextStream out(stdout);
    out << "CompressBlock of 100 products of 5 kB, " << rounds << " rounds (ratio " << blockRatio << ":1)\n"
        << blocks.summary()
        << "CompressFile of a 1 MB product, " << rounds << " rounds\n"
        << files.summary()
        << "  target: a tick with a block of 100 under 250 ms: " << (blocks.max() < 250000000 ? "met" : "NOT met")
        << " (max)\n";
    return 0;
}
