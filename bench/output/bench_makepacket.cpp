// Prints the cost of one MakePacket call, the main timer's per-tick packet work, on a
// 100-block file in a temporary program directory: without and with sent-block logging.

#include "common/ActivityLog.h"
#include "engine/config/EngineSetupForm.h"
#include "engine/output/MakePacket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// The file is written as 100 blocks of 1024 bytes; each round cycles through all of them 20 times.
constexpr int FileBlocks = 100;
constexpr int CallsPerRound = 2000;
constexpr int Rounds = 7;

// Median over several rounds of the mean cost of one call, in microseconds.
// packet: the last packet built.
double microsecondsPerCall(PacketBlock &block, QByteArray &packet, const EngineConfig &settings)
{
    std::vector<double> rounds;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int call = 0; call < CallsPerRound; ++call) {
            // Block numbers run from 1 to FileBlocks: call 0 gives 1, call 99 gives 100 and call
            // 100 gives 1 again.
            block.CurrentBlock = call % FileBlocks + 1;
            // When MakePacket gives no value, packet becomes empty, which the size check at the
            // end of main then catches.
            packet = MakePacket(block, settings).value_or(QByteArray());
        }
        rounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / CallsPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    // With 7 rounds, index 3 of the sorted means is the median.
    return rounds[rounds.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ZFPSFOAL.TXT")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // 100 × 1024 = 102400 bytes of 'E'; the write's result is not checked.
    file.write(QByteArray(FileBlocks * 1024, 'E'));
    file.close();

    EngineSettings values(dir.path());
    EngineSetupForm settings(values);
    PacketBlock block;
    block.CurrentFile = file.fileName();
    QByteArray packet;

    ActivityLog log({dir.filePath(QStringLiteral("KvLog.txt")), dir.filePath(QStringLiteral("KvLog.old")),
                     [] { return qint64(100000); }, [] { return false; }, nullptr, nullptr});
    // MakePacket's sent-block logging goes to this log in the temporary directory; it is
    // uninstalled before log goes out of scope.
    ActivityLog::install(&log);

    QTextStream out(stdout);
    // config() is read again after each setText, so each measurement sees its own LogProgram
    // value.
    settings.setText(Setting::LogProgram, QStringLiteral("0"));
    out << "MakePacket, sent-block logging off: " << microsecondsPerCall(block, packet, settings.config()) << " us per call\n";
    settings.setText(Setting::LogProgram, QStringLiteral("1"));
    out << "MakePacket, sent-block logging on:  " << microsecondsPerCall(block, packet, settings.config()) << " us per call\n";
    out << "(" << Rounds << " rounds of " << CallsPerRound << " calls, median; packet size "
        << packet.size() << " bytes)\n";
    ActivityLog::install(nullptr);
    // The exit code is 0 only when the last packet built is 1116 bytes; an empty packet from a
    // failed call gives 1.
    return packet.size() == 1116 ? 0 : 1;
}
