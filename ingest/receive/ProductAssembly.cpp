/*
 * Collects received blocks into products keyed by name, file date and block total. Each complete
 * product is joined in block order, trimmed and handed to the completion callback. add drives it
 * all: it skips fill and refused products, makes room for a new product, stores the first copy of
 * each block and completes a product on its last block. One timed sweep at a time drops products
 * that have been idle past the timeout, and it rearms itself while any remain.
 */
#include "ingest/receive/ProductAssembly.h"

#include "common/Clock.h"
#include "common/wire/EmwinPacket.h"
#include "ingest/receive/ProductTrimming.h"

#include <algorithm>

namespace quellmark::ingest {

namespace {

const QString Source = QStringLiteral("Assembly");
// The oldest refused key is forgotten first. After that, its blocks would be checked and logged
// once more.
constexpr qsizetype RefusedRemembered = 32;

QString keyOf(const ReceivedPacket &packet)
{
    // A repeated block shares the key, while a new file date or a new block total starts a
    // separate product.
    return packet.name + u'\n' + QString::number(packet.fileDate.toMSecsSinceEpoch()) + u'\n'
        + QString::number(packet.blockTotal);
}

} // namespace

ProductAssembly::ProductAssembly(AssemblyLimits limits, ReceiveLog log, Completed completed)
    : m_limits(std::move(limits))
    , m_log(std::move(log))
    , m_completed(std::move(completed))
{
}

void ProductAssembly::add(const ReceivedPacket &packet)
{
    if (isFill(packet.name))
        return;
    const QString key = keyOf(packet);
    if (m_refused.contains(key))
        return;
    if (!m_products.contains(key)) {
        if (refuseBySize(key, packet))
            return;
        makeRoomFor(packet);
        m_products.insert(key, Product{packet.name, packet.fileDate, packet.blockTotal, {}, {}});
    }
    Product &product = m_products[key];
    // A repeated block neither replaces the stored one nor refreshes lastNewBlock, so a product
    // that gets only repeats still times out.
    if (product.blocks.contains(packet.blockNumber))
        return;
    product.blocks.insert(packet.blockNumber, packet.data);
    product.lastNewBlock = Clock::current().now();
    if (product.blocks.size() == product.blockTotal)
        complete(key);
    scheduleSweep();
}

QList<ProductAssembly::Progress> ProductAssembly::inAssembly() const
{
    QList<const Product *> products;
    for (const Product &product : m_products)
        products << &product;
    std::sort(products.begin(), products.end(),
              [](const Product *a, const Product *b) { return a->lastNewBlock > b->lastNewBlock; });
    QList<Progress> progress;
    for (const Product *product : std::as_const(products))
        progress << Progress{product->name, qint32(product->blocks.size()), product->blockTotal};
    return progress;
}

bool ProductAssembly::isFill(const QString &name) const
{
    return m_limits.fillNames.contains(name, Qt::CaseInsensitive);
}

// Even the shortest product of that many blocks would pass the limit.
bool ProductAssembly::refuseBySize(const QString &key, const ReceivedPacket &packet)
{
    // Every block but the last is full and the last holds at least one byte; a total of 3 blocks,
    // for example, means at least 2 × BlockSize + 1 bytes.
    const qint64 shortest = qint64(packet.blockTotal - 1) * EmwinPacket::BlockSize + 1;
    if (shortest <= m_limits.maxProductSize)
        return false;
    m_log(Source, QStringLiteral("Refused %1: %2 blocks, larger than %3 bytes")
                      .arg(packet.name)
                      .arg(packet.blockTotal)
                      .arg(m_limits.maxProductSize));
    m_refused << key;
    if (m_refused.size() > RefusedRemembered)
        m_refused.removeFirst();
    return true;
}

// An older version of the product will not be finished once a newer one is sent, and the
// number of products in assembly stays bounded.
void ProductAssembly::makeRoomFor(const ReceivedPacket &packet)
{
    // keys() returns a copy, so drop() can remove entries during the loop.
    for (const QString &key : m_products.keys()) {
        const Product &product = m_products[key];
        if (product.name == packet.name && product.fileDate < packet.fileDate)
            drop(key, QStringLiteral(", a newer one started"));
    }
    // Evicts the least recently fed product until a slot is free. std::max keeps the bound at 1 or
    // more, so a maxProducts of 0 still lets the new product in.
    while (m_products.size() >= std::max(1, m_limits.maxProducts)) {
        const auto stalest = std::min_element(m_products.cbegin(), m_products.cend(),
                                              [](const Product &a, const Product &b) {
                                                  return a.lastNewBlock < b.lastNewBlock;
                                              });
        drop(stalest.key(), QStringLiteral(", too many products in assembly"));
    }
}

void ProductAssembly::drop(const QString &key, const QString &why)
{
    const Product product = m_products.take(key);
    m_log(Source, QStringLiteral("Incomplete %1 %2/%3 blocks%4")
                      .arg(product.name)
                      .arg(product.blocks.size())
                      .arg(product.blockTotal)
                      .arg(why));
}

void ProductAssembly::complete(const QString &key)
{
    Product product = m_products.take(key);
    QByteArray bytes;
    bytes.reserve(qsizetype(product.blockTotal) * EmwinPacket::BlockSize);
    for (qint32 block = 1; block <= product.blockTotal; ++block)
        bytes += product.blocks.take(block);
    bytes = trimmedProduct(bytes);
    // This is checked again after trimming, because refuseBySize only turned away totals whose
    // smallest possible size was already too large.
    if (bytes.size() > m_limits.maxProductSize) {
        m_log(Source, QStringLiteral("Refused %1: %2 bytes, larger than %3 bytes")
                          .arg(product.name)
                          .arg(bytes.size())
                          .arg(m_limits.maxProductSize));
        return;
    }
    m_completed(AssembledProduct{product.name, product.fileDate, bytes});
}

void ProductAssembly::dropStale()
{
    const QDateTime now = Clock::current().now();
    for (const QString &key : m_products.keys()) {
        if (m_products[key].lastNewBlock.msecsTo(now) >= m_limits.incompleteTimeoutMs)
            drop(key, {});
    }
}

// One wait at a time, due when the product that has waited longest for a block times out.
void ProductAssembly::scheduleSweep()
{
    if (m_sweepScheduled || m_products.isEmpty())
        return;
    QDateTime oldest = m_products.cbegin()->lastNewBlock;
    for (const Product &product : std::as_const(m_products))
        oldest = std::min(oldest, product.lastNewBlock);
    // The wait is the timeout less the oldest product's idle time, and never negative: with the
    // 15-minute default and 10 minutes idle, the sweep runs in 5 minutes.
    const qint64 due = std::max<qint64>(0, m_limits.incompleteTimeoutMs - oldest.msecsTo(Clock::current().now()));
    m_sweepScheduled = true;
    Clock::current().callAfter(int(std::min<qint64>(due, std::numeric_limits<int>::max())), &m_sweepContext, [this] {
        // The flag is cleared before the sweep so that scheduleSweep can arm the next wait, or arm
        // none once no product remains.
        m_sweepScheduled = false;
        dropStale();
        scheduleSweep();
    });
}

} // namespace quellmark::ingest
