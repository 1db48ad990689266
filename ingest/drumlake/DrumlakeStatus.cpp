#include "ingest/drumlake/DrumlakeStatus.h"

#include "common/status/MetricsText.h"
#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"
#include "ingest/receive/ReceiveFigures.h"

namespace quellmark::drumlake {

namespace {

ingest::ReceiveFigures figuresOf(const DrumlakeProgram &program)
{
    return {program.receiver(), program.written(), program.settings(), program.feed()};
}

} // namespace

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
    figuresOf(m_program).addStatus(status);
    return status;
}

QByteArray DrumlakeStatus::metrics() const
{
    MetricsText text;
    text.single("drumlake_line_open", MetricsText::Type::Gauge, "1 while the serial line is open.",
                m_program.port().isOpen());
    figuresOf(m_program).addMetrics(text, QStringLiteral("drumlake_"));
    return text.text();
}

} // namespace quellmark::drumlake
