#pragma once

#include "common/status/StatusSource.h"

namespace quellmark::ingest {

class IngestProgram;

// An ingest program's status page figures, read from its state owners at each request: the
// program's own, then the receive side's counts and the products written.
class IngestStatus : public StatusSource
{
public:
    // title: the program's name; in lower case it names the page and prefixes the metrics.
    IngestStatus(const IngestProgram &program, const QString &title);

    QJsonObject status() const override;
    QByteArray metrics() const override;
    QString pageResource() const override;

private:
    const IngestProgram &m_program;
    QString m_title;
};

} // namespace quellmark::ingest
