#pragma once

#include "ingest/receive/IngestSettings.h"
#include "ingest/receive/PacketFeed.h"
#include "ingest/receive/ReceiveFigures.h"
#include "ingest/receive/Receiver.h"
#include "ingest/receive/WrittenProducts.h"

#include <QObject>

namespace quellmark::ingest {

// The receive side of one run of an ingest program, from the stream's bytes to product files
// and, as packet host, feed datagrams with the program's source letter. Created at start-up,
// once the settings are read; writes what the last run left in the spool at once.
class IngestRun : public QObject
{
    Q_OBJECT

public:
    IngestRun(const IngestSettings &settings, char source, QObject *parent = nullptr);

    void feed(const QByteArray &bytes);
    // At shutdown: the feed ended, products waiting for the ingest directory kept in the spool.
    void finish();

    const Receiver &receiver() const { return m_receiver; }
    const WrittenProducts &written() const { return m_written; }
    const FeedSender &sender() const { return m_feed.sender(); }
    ReceiveFigures figures() const { return {m_receiver, m_written, m_settings, m_feed.sender()}; }

signals:
    // Something a window shows has changed.
    void changed();

private:
    const IngestSettings &m_settings;
    Receiver m_receiver;
    PacketFeed m_feed;
    WrittenProducts m_written;
};

} // namespace quellmark::ingest
