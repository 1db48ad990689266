/*
 * Turns a settings label's caption into its next value. The file count steps one up or down, with
 * 101 held at 100 and -1 at 0. The block priority steps up, and 11 wraps to 1.
 */
#include "engine/config/CompressionCounters.h"

#include "common/TextValues.h"

namespace quellmark::kestrova {

namespace CompressionCounters {

QString nextFileCount(const QString &caption, bool leftButton)
{
    int count = int(TextValues::leadingNumber(caption)) + (leftButton ? 1 : -1);
    if (count == 101)
        count = 100;
    if (count == -1)
        count = 0;
    return QString::number(count);
}

QString nextBlockPriority(const QString &caption)
{
    int priority = int(TextValues::leadingNumber(caption)) + 1;
    if (priority == 11)
        priority = 1;
    return QString::number(priority);
}

} // namespace CompressionCounters

} // namespace quellmark::kestrova
