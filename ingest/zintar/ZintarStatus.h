#pragma once

#include "common/status/StatusSource.h"

namespace quellmark::zintar {

class ZintarProgram;

// Zintar's status page figures, read from the program's state owners at each request: the
// upstream connection, the receive side's counts and the products written.
class ZintarStatus : public StatusSource
{
public:
    explicit ZintarStatus(const ZintarProgram &program) : m_program(program) {}

    QJsonObject status() const override;
    QByteArray metrics() const override;
    QString pageResource() const override { return QStringLiteral(":/status/zintar.html"); }

private:
    const ZintarProgram &m_program;
};

} // namespace quellmark::zintar
