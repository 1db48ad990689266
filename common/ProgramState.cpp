/*
 * Answers whether a store value is one the state file keeps, comparing key paths without trailing
 * backslashes and names exactly.
 */
#include "common/ProgramState.h"

#include <algorithm>

namespace quellmark {

namespace {

QString withoutTrailingSeparators(QString keyPath)
{
    // Strips every trailing backslash, so "A\B\" and "A\B" match.
    while (keyPath.endsWith(u'\\'))
        keyPath.chop(1);
    return keyPath;
}

} // namespace

bool ProgramState::keeps(const QString &keyPath, const QString &name) const
{
    const QString key = withoutTrailingSeparators(keyPath);
    return std::any_of(values.cbegin(), values.cend(), [&](const Value &value) {
        return withoutTrailingSeparators(value.keyPath) == key && value.name == name;
    });
}

} // namespace quellmark
