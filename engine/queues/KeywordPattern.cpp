#include "engine/queues/KeywordPattern.h"

namespace quellmark::kestrova {

namespace {

// End of the one-character token that starts at p; -1 for a bracket list left open.
qsizetype tokenEnd(QStringView pattern, qsizetype p)
{
    if (pattern[p] != u'[')
        return p + 1;
    qsizetype listStart = p + 1;
    if (listStart < pattern.size() && pattern[listStart] == u'!')
        ++listStart;
    const qsizetype close = pattern.indexOf(u']', listStart);
    return close < 0 ? -1 : close + 1;
}

// A "-" between two characters makes a range; at either end of the list it stands for itself.
bool inList(QStringView list, QChar c)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i + 2 < list.size() && list[i + 1] == u'-') {
            if (list[i] <= c && c <= list[i + 2])
                return true;
            i += 2;
        } else if (list[i] == c) {
            return true;
        }
    }
    return false;
}

bool tokenMatches(QStringView token, QChar c)
{
    switch (token[0].unicode()) {
    case u'?':
        return true;
    case u'#':
        return c >= u'0' && c <= u'9';
    case u'[': {
        const bool negated = token.size() > 2 && token[1] == u'!';
        const qsizetype listStart = negated ? 2 : 1;
        return inList(token.sliced(listStart, token.size() - listStart - 1), c) != negated;
    }
    default:
        return token[0] == c;
    }
}

} // namespace

bool matchesPattern(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype afterStar = -1; // pattern position after the last "*" seen
    qsizetype starRunEnd = 0; // name position where that "*"'s run currently ends
    while (n < name.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == u'*') {
                afterStar = ++p;
                starRunEnd = n;
                continue;
            }
            const qsizetype end = tokenEnd(pattern, p);
            if (end < 0)
                return false;
            if (tokenMatches(pattern.sliced(p, end - p), name[n])) {
                p = end;
                ++n;
                continue;
            }
        }
        if (afterStar < 0)
            return false;
        p = afterStar;
        n = ++starRunEnd;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace quellmark::kestrova
