/*
 * Reads stored setting strings as numbers and truth values and writes numbers back as short
 * decimal text. leadingNumber and isNumeric both rest on numericPrefixEnd, which scans an optional
 * sign, digits, an optional fraction and an optional exponent, and returns the index where that
 * scan stopped. truthValue uses leadingNumber for any text other than true or false.
 */
#include "common/TextValues.h"

namespace quellmark {

namespace TextValues {

namespace {

// Length of the longest prefix of text (after leading blanks) that reads as a number.
qsizetype numericPrefixEnd(const QString &text, qsizetype start)
{
    qsizetype i = start;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i].isDigit())
        ++i;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit())
            ++i;
    }
    // A bare sign or a lone dot has no digits, so nothing counts as numeric: for "-" or "." this
    // returns start and leadingNumber gives 0, while ".5" and "5." pass.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == u'.'))
        return start;
    // An exponent counts only with at least one digit: in "12e" or "12e+" the scan stops after 12.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expDigits = j;
        while (j < n && text[j].isDigit())
            ++j;
        if (j > expDigits)
            i = j;
    }
    return i;
}

qsizetype firstNonBlank(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

} // namespace

double leadingNumber(const QString &text)
{
    const qsizetype start = firstNonBlank(text);
    const qsizetype end = numericPrefixEnd(text, start);
    if (end == start)
        return 0.0;
    return text.mid(start, end - start).toDouble();
}

bool isNumeric(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && numericPrefixEnd(trimmed, 0) == trimmed.size();
}

bool truthValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Other text is true only when its leading number is non-zero: "2x" is true, "abc" and "0.0"
    // are false.
    return leadingNumber(trimmed) != 0.0;
}

QString decimalText(double value)
{
    return QString::number(value, 'g', 15);
}

QString singleText(float value)
{
    // Seven digits drop what widening adds: 0.1f prints as "0.1", not "0.100000001490116".
    return QString::number(double(value), 'g', 7);
}

} // namespace TextValues

} // namespace quellmark
