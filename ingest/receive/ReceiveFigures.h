#pragma once

#include <QJsonObject>
#include <QStringList>

namespace quellmark {
class FeedSender;
class MetricsText;
} // namespace quellmark

namespace quellmark::ingest {

struct IngestSettings;
class Receiver;
class WrittenProducts;

// What every ingest program shows of its receive side, read from the state owners.
struct ReceiveFigures
{
    const Receiver &receiver;
    const WrittenProducts &written;
    const IngestSettings &settings;
    const FeedSender &feed;

    // The window's texts.
    struct Texts
    {
        QString receiving; // the product of the latest block with its blocks in, or "Waiting for packets"
        QString today;     // products written today
        QString damage;    // damaged packets and the loss figure
        QStringList lastProducts;
    };
    Texts texts() const;

    // The status page's figures, added to the program's own.
    void addStatus(QJsonObject &status) const;
    // The metrics, each named with the program's prefix ("drumlake_").
    void addMetrics(MetricsText &text, const QString &prefix) const;
};

} // namespace quellmark::ingest
