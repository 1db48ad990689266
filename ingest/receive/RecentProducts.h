#pragma once

#include "ingest/receive/ProductAssembly.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace quellmark::ingest {

// The products written within a time window, so that a product sent again (a repeat, a
// resend after the sender's restart) is written only once: same name, date and content.
class RecentProducts
{
public:
    explicit RecentProducts(qint64 windowMs);

    // True when an identical product was noted within the window.
    bool seen(const AssembledProduct &product);
    void note(const AssembledProduct &product);

private:
    struct Entry
    {
        QString name;
        QDateTime fileDate;
        QByteArray digest;
        QDateTime writtenAt;
    };

    void forgetOld();

    qint64 m_windowMs;
    QList<Entry> m_entries;
};

} // namespace quellmark::ingest
