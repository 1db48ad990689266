#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quellmark::kestrova {

struct EngineConfig;
class TransmitStatistics;

// Zips one promoted file into the transmit directory for a priority that sends its files
// compressed, and counts what that saved.
class FileCompression
{
public:
    FileCompression(const EngineConfig &settings, TransmitStatistics &statistics);

    // source: a file in a priority directory; name: its queue name. Writes the archive
    // FileNameStem(name) + ".ZIP" (with a copy number when taken) into the transmit
    // directory, the file stored under its own name, and returns the archive's name. None
    // when the plain file is to be queued instead: its archive came out larger than the
    // file (counted at the file's size and deleted), or could not be written (logged).
    std::optional<QString> CompressFile(const QByteArray &source, const QString &name);

private:
    const EngineConfig &m_settings;
    TransmitStatistics &m_statistics;
};

} // namespace quellmark::kestrova
