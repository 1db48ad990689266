/*
 * Builds the status page answer at each request by reading the program's port and figures afresh.
 * It holds a reference, so it must not outlive the program, and the program's port must already
 * exist.
 */
#include "ingest/drumlake/DrumlakeStatus.h"

#include "common/status/MetricsText.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"
#include "ingest/receive/ReceiveFigures.h"

namespace quellmark::drumlake {

QJsonObject DrumlakeStatus::status() const
{
    const ReceivePort &port = m_program.port();
    QJsonObject status{
        {"program", DrumlakeProgram::title()},
        {"line",
         QJsonObject{{"port", port.portNumber()},
                     {"device", port.device()},
                     {"baud", port.baud()},
                     {"open", port.isOpen()},
                     {"trouble", port.trouble()}}},
    };
    m_program.figures().addStatus(status);
    return status;
}

QByteArray DrumlakeStatus::metrics() const
{
    MetricsText text;
    text.single("drumlake_line_open", MetricsText::Type::Gauge, "1 while the serial line is open.",
                m_program.port().isOpen());
    // The prefix puts the shared receive figures under drumlake_ names, e.g. drumlake_loss_percent
    // and drumlake_damaged_packets_total.
    m_program.figures().addMetrics(text, QStringLiteral("drumlake_"));
    return text.text();
}

} // namespace quellmark::drumlake
