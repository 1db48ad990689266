/*
 * Replaces each Other_Control character of the by-value copy with an underscore and returns the
 * copy.
 */
#include "common/PrintableText.h"

namespace quellmark {

QString printableText(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'_';
    }
    return text;
}

} // namespace quellmark
