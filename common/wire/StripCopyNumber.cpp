/*
 * Cuts at the last period only when there are two or more, so ABC.TXT.2 gives ABC.TXT.
 */
#include "common/wire/StripCopyNumber.h"

namespace quellmark {

QString StripCopyNumber(const QString &name)
{
    if (name.count(u'.') < 2)
        return name;
    return name.left(name.lastIndexOf(u'.'));
}

} // namespace quellmark
