// The settings store file as another program or a hand edit left it, read back the way
// the programs read their settings: the text of a value and the typed readings on top.
#include "fuzz/FuzzSupport.h"
#include "engine/schedule/MorseKeying.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "common/TextValues.h"

#include <QFile>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {
const QString Settings = QStringLiteral("Software\\Quellmark\\Kestrova\\Settings");
const QStringList Names = {QStringLiteral("CWSpeed"), QStringLiteral("IngestPath"), QStringLiteral("UdpPort"),
                           QStringLiteral("LogActivity")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString storePath = FuzzSupport::scratchDirectory() + QStringLiteral("/registry.ini");
    qputenv("QUELLMARK_REGISTRY", QFile::encodeName(storePath));
    FuzzSupport::writeFile(storePath, FuzzSupport::bytes(data, size));
    try {
        RegistryStore store;
        store.selectRoot();
        for (const QString &name : Names) {
            const QString text = store.read(Settings, name, QStringLiteral("default"));
            TextValues::isNumeric(text);
            TextValues::truthValue(text);
            try {
                MorseKeying::unit(TextValues::leadingNumber(text));
            } catch (const RunTimeError &) {
            }
        }
        for (const RegistryStore::Value &value : store.valuesUnder(QStringLiteral("Software\\Quellmark"))) {
            if (!value.keyPath.startsWith(QStringLiteral("Software\\Quellmark"), Qt::CaseInsensitive))
                FuzzSupport::fail("a value listed outside its folder");
        }
    } catch (const RunTimeError &) {
    }
    return 0;
}
