/*
 * Answers each status request afresh from the program: its own entries go in first, then the
 * receive figures, under the title that names the page and the metrics.
 */
#include "ingest/receive/IngestStatus.h"

#include "common/status/MetricsText.h"
#include "ingest/receive/IngestProgram.h"

namespace quellmark::ingest {

IngestStatus::IngestStatus(const IngestProgram &program, const QString &title)
    : m_program(program)
    , m_title(title)
{
}

QJsonObject IngestStatus::status() const
{
    QJsonObject status{{"program", m_title}};
    m_program.addOwnStatus(status);
    m_program.figures().addStatus(status);
    return status;
}

QByteArray IngestStatus::metrics() const
{
    MetricsText text;
    m_program.addOwnMetrics(text);
    // A title "Rx", for example, yields metric names such as "rx_loss_percent".
    m_program.figures().addMetrics(text, m_title.toLower() + QStringLiteral("_"));
    return text.text();
}

QString IngestStatus::pageResource() const
{
    return QStringLiteral(":/status/%1.html").arg(m_title.toLower());
}

} // namespace quellmark::ingest
