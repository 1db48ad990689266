#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quellmark::ingest {

// What the operator sees of the products written: how many today (local date of the clock)
// and the last few, newest first.
class WrittenProducts
{
public:
    static constexpr int Kept = 10;

    struct Entry
    {
        QString name;
        QDateTime writtenAt;
    };

    void note(const QString &name);
    int today() const;
    QList<Entry> last() const { return m_last; }

private:
    QList<Entry> m_last;
    QDate m_day;
    int m_count = 0;
};

} // namespace quellmark::ingest
