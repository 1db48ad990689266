#pragma once

#include "common/SharedValues.h"
#include "ingest/receive/ReceiveLog.h"
#include "ingest/receive/ReceivedPacket.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quellmark::ingest {

// A product whose blocks are all in, trimmed to the bytes that were sent.
struct AssembledProduct
{
    QString name;
    QDateTime fileDate;
    QByteArray bytes;
};

struct AssemblyLimits
{
    qint64 maxProductSize = SharedValues::MaxProductSize.defaultValue();
    // Products in assembly at once; the one that has waited longest for a block goes first.
    int maxProducts = 100;
    // An incomplete product is dropped after this long without a new block.
    qint64 incompleteTimeoutMs = 15 * 60 * 1000;
    QStringList fillNames{QStringLiteral("FILLFILE.TXT")};
};

// Gathers blocks into products. A product is its name, "/FD" date and block total: blocks of
// several products interleave, repeat and go missing, and only a product with every block 1
// to its total is handed on. Blocks are kept as they come, so a large total costs nothing up
// front; fill products are not gathered at all.
class ProductAssembly
{
public:
    using Completed = std::function<void(const AssembledProduct &)>;

    struct Progress
    {
        QString name;
        qint32 blocksIn = 0;
        qint32 blockTotal = 0;
    };

    ProductAssembly(AssemblyLimits limits, ReceiveLog log, Completed completed);

    void add(const ReceivedPacket &packet);

    // The products in assembly, the most recently fed first.
    QList<Progress> inAssembly() const;

private:
    struct Product
    {
        QString name;
        QDateTime fileDate;
        qint32 blockTotal = 0;
        QHash<qint32, QByteArray> blocks;
        QDateTime lastNewBlock;
    };

    bool isFill(const QString &name) const;
    bool refuseBySize(const QString &key, const ReceivedPacket &packet);
    void makeRoomFor(const ReceivedPacket &packet);
    void drop(const QString &key, const QString &why);
    void complete(const QString &key);
    void dropStale();
    void scheduleSweep();

    AssemblyLimits m_limits;
    ReceiveLog m_log;
    Completed m_completed;
    QHash<QString, Product> m_products;
    // Recently refused products, so that each of their blocks is not logged again.
    QStringList m_refused;
    bool m_sweepScheduled = false;
    QObject m_sweepContext;
};

} // namespace quellmark::ingest
