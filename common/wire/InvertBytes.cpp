/*
 * Copies the input into a buffer of the same size with each byte's bits complemented, so 0x41
 * becomes 0xBE.
 */
#include "common/wire/InvertBytes.h"

namespace quellmark {

QByteArray InvertBytes(const QByteArray &text)
{
    QByteArray inverted(text.size(), Qt::Uninitialized);
    const char *from = text.constData();
    char *to = inverted.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = static_cast<char>(~from[i]);
    return inverted;
}

} // namespace quellmark
