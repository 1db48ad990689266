/*
 * Appends Prometheus exposition lines to one UTF-8 buffer in call order, so a family's help and
 * type lines appear only where family was called, and its samples must follow.
 */
#include "common/status/MetricsText.h"

namespace quellmark {

namespace {

QString escapedLabelValue(QString value)
{
    // Backslashes are escaped first, so those added for quotes and newlines are not doubled again:
    // a"b becomes a\"b.
    return value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

} // namespace

void MetricsText::family(const QString &name, Type type, const QString &help)
{
    m_text += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
                  .arg(name, help, type == Type::Counter ? QStringLiteral("counter") : QStringLiteral("gauge"))
                  .toUtf8();
}

void MetricsText::sample(const QString &name, double value, const Labels &labels)
{
    QString line = name;
    if (!labels.isEmpty()) {
        QStringList pairs;
        for (const auto &[label, labelValue] : labels)
            pairs << label + QStringLiteral("=\"") + escapedLabelValue(labelValue) + QLatin1Char('"');
        line += QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // Labels keep the order given; 15 significant digits print 0.5 as "0.5" and 4 as "4".
    m_text += (line + QLatin1Char(' ') + QString::number(value, 'g', 15) + QLatin1Char('\n')).toUtf8();
}

void MetricsText::single(const QString &name, Type type, const QString &help, double value)
{
    family(name, type, help);
    sample(name, value);
}

} // namespace quellmark
