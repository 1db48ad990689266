#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quellmark {

// What a program shows on its status page: read from the same state owners its windows
// render, at the moment of each request.
class StatusSource
{
public:
    virtual ~StatusSource() = default;

    virtual QJsonObject status() const = 0;
    // The same figures in the Prometheus text exposition format.
    virtual QByteArray metrics() const = 0;
    // The Qt resource holding the program's page.
    virtual QString pageResource() const = 0;
};

} // namespace quellmark
