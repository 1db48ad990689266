/*
 * Builds Zintar's status JSON and its metrics text on each request from the program's current
 * upstream status, its settings and its shared receive figures. Nothing is kept between calls, so
 * each page load reads the connection afresh.
 */
#include "ingest/zintar/ZintarStatus.h"

#include "common/status/MetricsText.h"
#include "ingest/upstream/UpstreamConnection.h"
#include "ingest/zintar/ZintarDisplay.h"
#include "ingest/zintar/ZintarProgram.h"

#include <QJsonArray>

namespace quellmark::zintar {

QJsonObject ZintarStatus::status() const
{
    const ingest::UpstreamStatus upstream = m_program.upstream();
    QJsonArray known;
    // Each known server, configured or learnt, goes in as its text form, in the order the upstream
    // status lists them.
    for (const ingest::UpstreamServer &server : upstream.known)
        known.append(server.text());
    QJsonObject status{
        {"program", ZintarProgram::title()},
        {"upstream",
         QJsonObject{{"server", upstream.server},
                     {"state", ZintarDisplay::stateText(upstream.state, upstream.pauseSeconds)},
                     {"receiving", upstream.state == ingest::UpstreamState::Receiving},
                     {"identity", m_program.settings().Email},
                     {"servers", known}}},
    };
    // The shared figures add their own top-level fields beside "program" and "upstream", such as
    // productsWritten, lossPercent and feed.
    m_program.figures().addStatus(status);
    return status;
}

QByteArray ZintarStatus::metrics() const
{
    MetricsText text;
    // The comparison gives 1 while receiving and 0 in every other state.
    text.single("zintar_upstream_receiving", MetricsText::Type::Gauge, "1 while an upstream server sends.",
                m_program.upstream().state == ingest::UpstreamState::Receiving);
    text.single("zintar_upstream_servers", MetricsText::Type::Gauge, "Upstream servers known, configured and learnt.",
                double(m_program.upstream().known.size()));
    // The prefix gives the shared figures names such as zintar_products_written_total.
    m_program.figures().addMetrics(text, QStringLiteral("zintar_"));
    return text.text();
}

} // namespace quellmark::zintar
