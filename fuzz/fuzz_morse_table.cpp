// KvMorse.txt as an editor left it, and a station identification keyed with it: the
// table text and the identification text, split at the first NUL.
#include "fuzz/FuzzSupport.h"
#include "engine/schedule/MorseKeying.h"
#include "engine/schedule/MorseTable.h"

using namespace quellmark;
using namespace quellmark::kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The table text is the part before the first NUL and the identification the part after; with
    // no NUL, the identification is empty.
    const auto [tableBytes, identification] = FuzzSupport::splitAtNul(FuzzSupport::bytes(data, size));
    const QString path = FuzzSupport::scratchDirectory() + QStringLiteral("/KvMorse.txt");
    // MorseTable::read takes a path, so the table text is first written to the scratch file,
    // replacing the previous run's table.
    FuzzSupport::writeFile(path, tableBytes);
    const MorseTable table = MorseTable::read(path);
    // Only codes 0 to 255 are checked, the same range the identification can hold once it is
    // decoded as Latin-1.
    for (int c = 0; c < 256; ++c) {
        const std::optional<QString> code = table.code(QChar(c));
        if (code && code->size() > MorseTable::CodeColumns)
            FuzzSupport::fail("a code wider than its columns");
        if (table.isShortLine(QChar(c)) && !code)
            FuzzSupport::fail("a short line without a code");
    }
    const MorseKeying::Elements elements =
        MorseKeying::elementString(QString::fromLatin1(identification).toUpper(), table);
    // Even an empty identification must come back wrapped in its word gaps, starting with "#!" and
    // ending with "#".
    if (!elements.elements.startsWith(QStringLiteral("#!")) || !elements.elements.endsWith(u'#'))
        FuzzSupport::fail("the keying lost its word gaps");
    // With 1 as the second argument, every step must still last a positive number of milliseconds.
    const QList<MorseKeying::KeyStep> steps = MorseKeying::keySteps(elements.elements, 1);
    for (const MorseKeying::KeyStep &step : steps) {
        if (step.milliseconds <= 0)
            FuzzSupport::fail("a key step without a duration");
    }
    return 0;
}
