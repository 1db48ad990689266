// The keyword lists' wildcard match: a pattern and a file name, split at the first NUL.
#include "fuzz/FuzzSupport.h"
#include "engine/queues/KeywordPattern.h"

#include <algorithm>

using namespace quellmark;
using namespace quellmark::kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [patternBytes, nameBytes] = FuzzSupport::splitAtNul(FuzzSupport::bytes(data, size));
    const QString pattern = QString::fromUtf8(patternBytes);
    const QString name = QString::fromUtf8(nameBytes);
    const bool matched = matchesPattern(name, pattern);
    // A name always matches itself when it holds no character the patterns give a meaning.
    static const QString Special = QStringLiteral("*?#[");
    const bool plain = std::none_of(name.cbegin(), name.cend(), [](QChar c) { return Special.contains(c); });
    if (plain && !matchesPattern(name, name))
        FuzzSupport::fail("a plain name does not match itself");
    if (!matchesPattern(name, QStringLiteral("*")))
        FuzzSupport::fail("\"*\" does not match a name");
    if (matched && !matchesPattern(name, QStringLiteral("*") + pattern))
        FuzzSupport::fail("a leading \"*\" lost a match");
    return 0;
}
