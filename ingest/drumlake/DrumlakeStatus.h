#pragma once

#include "common/status/StatusSource.h"

namespace quellmark::drumlake {

class DrumlakeProgram;

// Drumlake's status page figures, read from the program's state owners at each request: the
// serial line, the receive side's counts and the products written.
class DrumlakeStatus : public StatusSource
{
public:
    explicit DrumlakeStatus(const DrumlakeProgram &program) : m_program(program) {}

    QJsonObject status() const override;
    QByteArray metrics() const override;
    QString pageResource() const override { return QStringLiteral(":/status/drumlake.html"); }

private:
    const DrumlakeProgram &m_program;
};

} // namespace quellmark::drumlake
