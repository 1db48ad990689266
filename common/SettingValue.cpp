/*
 * Supplies the text readers that SettingValue declarations use, and turns a RegistryStore into a
 * SettingSource.
 */
#include "common/SettingValue.h"

#include "common/RegistryStore.h"
#include "common/TextValues.h"

#include <cmath>
#include <limits>

namespace quellmark {

namespace SettingReading {

bool truth(const QString &text)
{
    return TextValues::truthValue(text);
}

qint64 wholeNumber(const QString &text)
{
    // Held inside the range a double converts without overflow.
    constexpr double highest = 9.0e18;
    // Rounds to nearest and clamps before the cast: a leading 1e30 gives 9e18. A double outside
    // qint64's range would not convert.
    return qint64(qBound(-highest, std::nearbyint(TextValues::leadingNumber(text)), highest));
}

qint32 wholeNumber32(const QString &text)
{
    constexpr qint64 lowest = std::numeric_limits<qint32>::min();
    constexpr qint64 highest = std::numeric_limits<qint32>::max();
    // Narrows through the 64-bit reading: 3000000000 becomes 2147483647.
    return qint32(qBound(lowest, wholeNumber(text), highest));
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace SettingReading

SettingSource settingSource(RegistryStore &store)
{
    // The source holds the store by reference, so the store must outlive it.
    return [&store](const QString &key, const QString &name, const QString &defaultText) {
        return store.read(key, name, defaultText);
    };
}

} // namespace quellmark
