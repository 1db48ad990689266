#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

namespace quellmark {

// The texts and colours of a window's status labels, by control name ("lblDataRate").
// Logic classes write here; the window mirrors every change into the label of that
// name, and tests read what the operator would see.
class LabelBoard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text(const QString &label) const { return m_texts.value(label); }
    void setText(const QString &label, const QString &text);

    QColor background(const QString &label) const { return m_backgrounds.value(label); }
    void setBackground(const QString &label, const QColor &colour);

    QColor foreground(const QString &label) const { return m_foregrounds.value(label); }
    void setForeground(const QString &label, const QColor &colour);

signals:
    void textChanged(const QString &label, const QString &text);
    void backgroundChanged(const QString &label, const QColor &colour);
    void foregroundChanged(const QString &label, const QColor &colour);

private:
    QHash<QString, QString> m_texts;
    QHash<QString, QColor> m_backgrounds;
    QHash<QString, QColor> m_foregrounds;
};

} // namespace quellmark
