#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quellmark {

// Builds a Prometheus text exposition: each family once with its help and type lines,
// then its samples.
class MetricsText
{
public:
    using Labels = QList<QPair<QString, QString>>;
    enum class Type { Counter, Gauge };

    void family(const QString &name, Type type, const QString &help);
    void sample(const QString &name, double value, const Labels &labels = {});
    // A family with a single unlabelled sample.
    void single(const QString &name, Type type, const QString &help, double value);

    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

} // namespace quellmark
