#include "StripCopyNumber.h"

QString StripCopyNumber(const QString &name)
{
    if (name.count(u'.') < 2)
        return name;
    return name.left(name.lastIndexOf(u'.'));
}
