// A ".reg" file imported into the settings store: only values under the family folder
// may arrive, whatever the file says.
#include "fuzz/FuzzSupport.h"
#include "engine/config/RegistryExport.h"
#include "common/RunTimeError.h"

#include <QFile>
#include <QSettings>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {
// The folder is written in the registry's backslash form, while the keys QSettings lists use "/",
// which is why the check below compares against a slashed prefix.
const QString Folder = QStringLiteral("Software\\Quellmark");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString storePath = FuzzSupport::scratchDirectory() + QStringLiteral("/registry.ini");
    const QString importPath = FuzzSupport::scratchDirectory() + QStringLiteral("/import.reg");
    // The store location is given through the environment before the import, and the old store is
    // removed so that keys from an earlier input are not counted.
    qputenv("QUELLMARK_REGISTRY", QFile::encodeName(storePath));
    QFile::remove(storePath);
    FuzzSupport::writeFile(importPath, FuzzSupport::bytes(data, size));
    // An import rejected with RunTimeError ends the run with nothing to check; only imports that
    // complete are inspected.
    try {
        RegistryExport::importFolder(Folder, importPath);
    } catch (const RunTimeError &) {
        return 0;
    }
    const QSettings stored(storePath, QSettings::IniFormat);
    for (const QString &key : stored.allKeys()) {
        // The comparison ignores case, because registry paths are case-insensitive.
        if (!key.startsWith(QStringLiteral("Software/Quellmark/"), Qt::CaseInsensitive))
            FuzzSupport::fail("an imported value landed outside the family folder");
    }
    return 0;
}
