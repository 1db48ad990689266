/*
 * Paints the icon on a transparent 32 by 32 pixmap: a filled blue circle, a white vertical stroke,
 * and two arcs above the stroke.
 */
#include "common/ui/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace quellmark {

QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 70, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 30, 30));
    painter.setPen(QPen(Qt::white, 2.5));
    painter.drawLine(QPointF(16, 14), QPointF(16, 26));
    painter.setBrush(Qt::NoBrush);
    for (int wave = 1; wave <= 2; ++wave) {
        const qreal radius = 4.0 * wave;
        // Arcs of radius 4 and 8 centred on (16, 12), running from 30 to 150 degrees; Qt measures
        // arc angles in sixteenths of a degree.
        painter.drawArc(QRectF(16 - radius, 12 - radius, 2 * radius, 2 * radius), 30 * 16, 120 * 16);
    }
    return QIcon(pixmap);
}

} // namespace quellmark
