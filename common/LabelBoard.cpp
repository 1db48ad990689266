/*
 * Stores label texts and colours in three hashes keyed by control name. The matching changed
 * signal is emitted only when a stored value actually changes.
 */
#include "common/LabelBoard.h"

namespace quellmark {

void LabelBoard::setText(const QString &label, const QString &text)
{
    const auto it = m_texts.constFind(label);
    if (it != m_texts.cend() && *it == text)
        return;
    m_texts.insert(label, text);
    emit textChanged(label, text);
}

void LabelBoard::setBackground(const QString &label, const QColor &colour)
{
    // The contains test lets a first invalid colour still be stored and announced, since value()
    // also returns an invalid colour for a missing label.
    if (m_backgrounds.value(label) == colour && m_backgrounds.contains(label))
        return;
    m_backgrounds.insert(label, colour);
    emit backgroundChanged(label, colour);
}

void LabelBoard::setForeground(const QString &label, const QColor &colour)
{
    if (m_foregrounds.value(label) == colour && m_foregrounds.contains(label))
        return;
    m_foregrounds.insert(label, colour);
    emit foregroundChanged(label, colour);
}

} // namespace quellmark
