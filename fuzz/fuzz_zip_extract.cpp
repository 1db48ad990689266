// A zip archive from the ingest directory, extracted through libzip into a directory of
// its own: whatever the archive holds, only plain files appear, only in that directory,
// and together no larger than the limit.
#include "fuzz/FuzzSupport.h"
#include "common/RunTimeError.h"
#include "engine/queues/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {
constexpr qint64 SizeLimit = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The scratch directory holds the archive and the extraction directory, nothing else.
    const QString root = FuzzSupport::scratchDirectory();
    const QString archivePath = root + QStringLiteral("/archive.zip");
    const QString outPath = root + QStringLiteral("/out");
    QDir(outPath).removeRecursively();
    if (!QDir().mkpath(outPath))
        FuzzSupport::fail("cannot make the extraction directory");
    FuzzSupport::writeFile(archivePath, FuzzSupport::bytes(data, size));

    ZipArchive archive;
    if (archive.open(QFile::encodeName(archivePath)) == 0) {
        try {
            archive.extractTo(QFile::encodeName(outPath) + '/', SizeLimit);
        } catch (const RunTimeError &) {
            FuzzSupport::fail("extraction could not write into its own directory");
        }
    }
    archive.close();

    const QStringList rootEntries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (rootEntries != QStringList{QStringLiteral("archive.zip"), QStringLiteral("out")})
        FuzzSupport::fail("extraction wrote beside its directory");
    qint64 total = 0;
    const QFileInfoList written = QDir(outPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : written) {
        if (!file.isFile() || file.isSymLink())
            FuzzSupport::fail("extraction made something other than a plain file");
        if (file.fileName().startsWith(QStringLiteral(".kvtemp-")))
            FuzzSupport::fail("a temporary file was left behind");
        total += file.size();
    }
    if (total > SizeLimit)
        FuzzSupport::fail("extraction wrote past its size limit");
    return 0;
}
