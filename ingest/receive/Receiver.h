#pragma once

#include "ingest/receive/LossFigure.h"
#include "ingest/receive/ProductAssembly.h"
#include "ingest/receive/ProductWriter.h"
#include "ingest/receive/ReceiveLog.h"
#include "ingest/receive/ReceiveSettings.h"
#include "ingest/receive/RecentProducts.h"
#include "ingest/receive/StreamDecoder.h"

#include <QObject>

namespace quellmark::ingest {

// The receive side of an ingest program: the packet stream in, product files out. Feed it the
// stream's bytes in pieces of any size, as they come.
class Receiver : public QObject
{
    Q_OBJECT

public:
    struct Counts
    {
        qint64 goodPackets = 0;
        qint64 damagedPackets = 0;
        qint64 productsWritten = 0;
        qint64 duplicates = 0;
        qint64 bytesReceived = 0;
    };

    explicit Receiver(const ReceiveSettings &settings, ReceiveLog log = activityLog(), QObject *parent = nullptr);

    void feed(const QByteArray &bytes);
    // At start-up, after connecting: writes what the last run left in the spool.
    void resumeSpool() { m_writer.resumeSpool(); }
    // At shutdown: keeps products waiting for the ingest directory in the spool.
    void keepWaiting() { m_writer.keepWaiting(); }

    // Damaged frames among the last 100, 0 to 99.
    int lossPercent() const { return m_loss.percent(); }
    Counts counts() const { return m_counts; }
    QList<ProductAssembly::Progress> inAssembly() const { return m_assembly.inAssembly(); }
    qsizetype productsWaiting() const { return m_writer.waiting(); }

signals:
    // Every good block in the order received, as a plain packet; damaged ones never.
    void packetReceived(const ReceivedPacket &packet);
    void productWritten(const QString &path);

private:
    void finish(const AssembledProduct &product);

    ReceiveLog m_log;
    StreamDecoder m_decoder;
    LossFigure m_loss;
    ProductAssembly m_assembly;
    RecentProducts m_recent;
    ProductWriter m_writer;
    Counts m_counts;
};

} // namespace quellmark::ingest
